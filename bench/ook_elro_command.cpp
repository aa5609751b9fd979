// Pulse accuracy of one ELRO "on" command on the simulated board, from the edge record.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

#include "../tests/devices/pin_record.hpp"
#include "realtime.hpp"

namespace {

using namespace pinwork;

constexpr unsigned kTxGpio = 27;
constexpr int kRepeats = 15;
// Each repetition is 12 symbols of 2560 µs plus 320 + 9920 µs of sync, 40960 µs in all. Fifteen
// repetitions make 614400 µs, plus 1000.
constexpr double kCommandUs = kRepeats * 40960.0 + 1000.0;

// Nominal waits of one repetition of 100011000010S, edge after edge.
std::vector<double> nominal_round() {
  const double s = 320, l = 960, sync = 9920;
  std::vector<double> waits;
  // Each symbol has four waits summing to 2560 µs: a '0' is short-long-long-short, and a '1' is
  // short-long-short-long.
  for (char symbol : std::string("100011000010")) {
    if (symbol == '0')
      waits.insert(waits.end(), {s, l, l, s});
    else
      waits.insert(waits.end(), {s, l, s, l});
  }
  // The round ends with a short wait and the long sync gap, giving 50 waits.
  waits.insert(waits.end(), {s, sync});
  return waits;
}

void BM_ElroOnCommand(benchmark::State& state) {
  sim::restart("pi2b");
  gpio_set_OUTPUT(rpi_status_led());
  BB_InitPin("TX433N");
  const std::vector<double> nominal = nominal_round();
  const bench_support::RealtimeScope realtime(state);
  double worst_median_dev = 0, worst_command_error = 0;
  for (auto _ : state) {
    testing_support::clear_recorded_edges();
    const auto start = std::chrono::steady_clock::now();
    BB_SendCode(ELRO, "1000110000", "ELRO-A", "bench", true);
    const double command_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const std::vector<double> intervals = testing_support::intervals_us(
        testing_support::edges_of(testing_support::recorded_edges(), kTxGpio));
    // 750 waits start 750 edges, but the last sync gap ends on no edge, so 749 intervals are
    // expected.
    if (intervals.size() + 1 != nominal.size() * kRepeats) {
      state.SkipWithError("unexpected edge count");
      return;
    }
    for (size_t position = 0; position < nominal.size(); ++position) {
      std::vector<double> deviations;
      for (size_t round = 0; round < kRepeats; ++round) {
        const size_t at = round * nominal.size() + position;
        // The guard drops the last round's sync position, which has no interval, so that
        // position's median comes from 14 values.
        if (at < intervals.size()) deviations.push_back(intervals[at] - nominal[position]);
      }
      std::nth_element(deviations.begin(), deviations.begin() + deviations.size() / 2,
                       deviations.end());
      // The median deviation across rounds is kept for each position, so a steady offset counts
      // but a single stray pulse does not.
      worst_median_dev = std::max(worst_median_dev, std::fabs(deviations[deviations.size() / 2]));
    }
    // Overall length error: a command of 621554 µs against 615400 µs is off by about 1.0%.
    worst_command_error =
        std::max(worst_command_error, std::fabs(command_us - kCommandUs) / kCommandUs * 100);
  }
  state.counters["worst_pulse_median_dev_us"] = worst_median_dev;
  state.counters["worst_command_error_pct"] = worst_command_error;
}
BENCHMARK(BM_ElroOnCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
