#pragma once

// Reading the simulated board's edge record in the terms device tests and benchmarks
// need (header-only, so the benchmarks can share it).

#include <algorithm>
#include <cstdint>
#include <map>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

namespace pinwork::testing_support {

struct PinEdge {
  unsigned gpio;
  bool level;
  int64_t time_ns;
};

// Every recorded level change since the last clear, oldest first.
inline std::vector<PinEdge> recorded_edges() {
  std::vector<PinEdge> result;
  for (const auto& edge : sim::edges()) result.push_back({edge.gpio, edge.level, edge.time_ns});
  return result;
}

inline void clear_recorded_edges() { sim::clear_edges(); }

// The level changes of one pin.
inline std::vector<PinEdge> edges_of(const std::vector<PinEdge>& edges, unsigned gpio) {
  std::vector<PinEdge> result;
  for (const PinEdge& edge : edges)
    if (edge.gpio == gpio) result.push_back(edge);
  return result;
}

// Position of the first edge of gpio to level at or after from, or -1.
inline int index_of(const std::vector<PinEdge>& edges, unsigned gpio, bool level, size_t from = 0) {
  for (size_t i = from; i < edges.size(); ++i)
    if (edges[i].gpio == gpio && edges[i].level == level) return static_cast<int>(i);
  return -1;
}

// Durations between successive edges, in microseconds.
inline std::vector<double> intervals_us(const std::vector<PinEdge>& edges) {
  std::vector<double> result;
  for (size_t i = 1; i < edges.size(); ++i)
    result.push_back(static_cast<double>(edges[i].time_ns - edges[i - 1].time_ns) / 1000.0);
  return result;
}

// Marks as '.' or '-' and gaps as 'g' (inside a character) or 'G' (longer); the classes
// are two units apart, far more than a late wake-up moves an edge.
inline std::string keyed(const std::vector<PinEdge>& edges, double unit_us) {
  std::string pattern;
  const std::vector<double> intervals = intervals_us(edges);
  for (size_t i = 0; i < intervals.size(); ++i) {
    const bool mark = edges[i].level;
    const bool long_one = intervals[i] >= 2 * unit_us;
    pattern += mark ? (long_one ? '-' : '.') : (long_one ? 'G' : 'g');
  }
  return pattern;
}

// The waits of a symbol's waveform as classes: s short, l long, S sync.
using Waveforms = std::map<char, std::string>;
inline const Waveforms kElroWaves{{'0', "slls"}, {'1', "slsl"}, {'S', "sS"}};
inline const Waveforms kNexaWaves{{'0', "slsl"}, {'X', "slls"}, {'S', "sS"}};
inline const Waveforms kIntertechnoWaves{{'0', "slsl"}, {'1', "lssl"}, {'S', "sS"}};

inline std::string expected_waits(const std::string& telegram, const Waveforms& waves) {
  std::string waits;
  for (char symbol : telegram) waits += waves.at(symbol);
  return waits;
}

// Classifies each interval of one repetition by its shortest instance over all
// repetitions. Every wait starts after the edge that opens it was recorded, so an
// interval is never shorter than its wait: a descheduled thread only lengthens it.
inline std::string played_waits(const std::vector<PinEdge>& tx, size_t repeats, double short_us) {
  if (repeats == 0 || tx.size() % repeats != 0) return "edge count " + std::to_string(tx.size());
  const size_t per_round = tx.size() / repeats;
  const std::vector<double> intervals = intervals_us(tx);
  std::string waits;
  for (size_t position = 0; position < per_round; ++position) {
    double shortest = 1e300;
    for (size_t round = 0; round < repeats; ++round) {
      const size_t at = round * per_round + position;
      if (at < intervals.size()) shortest = std::min(shortest, intervals[at]);
    }
    waits += shortest < 2 * short_us ? 's' : (shortest < 10 * short_us ? 'l' : 'S');
  }
  return waits;
}

inline bool alternates_from_high(const std::vector<PinEdge>& edges) {
  for (size_t i = 0; i < edges.size(); ++i)
    if (edges[i].level != (i % 2 == 0)) return false;
  return true;
}

}  // namespace pinwork::testing_support
