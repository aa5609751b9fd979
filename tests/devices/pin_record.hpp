#pragma once

// Reading the simulated board's edge record in the terms device tests and benchmarks
// need (header-only, so the benchmarks can share it).

#include <cstdint>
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

}  // namespace pinwork::testing_support
