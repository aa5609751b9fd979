// Mark and gap accuracy of MORSE_Send("SOS") at the default unit, from the edge record.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <vector>

#include "../tests/devices/pin_record.hpp"
#include "realtime.hpp"

namespace {

using namespace pinwork;

constexpr unsigned kTxGpio = 17;

void BM_MorseSos(benchmark::State& state) {
  sim::restart("pi2b");
  BB_SetPin(kTxGpio);
  MORSE_Speed(-1);
  const bench_support::RealtimeScope realtime(state);
  // One unit in microseconds, the length that the nominal marks and gaps below are built from.
  const double u = 120000;
  // Marks and gaps of ...---... with character gaps between the letters.
  const std::vector<double> nominal{u, u,     u,     u, u, 3 * u, 3 * u, u, 3 * u,
                                    u, 3 * u, 3 * u, u, u, u,     u,     u};
  double worst_pct = 0;
  for (auto _ : state) {
    testing_support::clear_recorded_edges();
    // The echo lines would mix with the report.
    std::fflush(stdout);
    // Earlier output is flushed before stdout is pointed at /dev/null, and the echo is flushed
    // again before stdout is restored, so neither lands in the wrong place.
    const int saved_stdout = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    MORSE_Send("SOS");
    std::fflush(stdout);
    dup2(saved_stdout, STDOUT_FILENO);
    close(null_fd);
    close(saved_stdout);
    const std::vector<double> intervals = testing_support::intervals_us(
        testing_support::edges_of(testing_support::recorded_edges(), kTxGpio));
    // Seventeen intervals lie between eighteen edges: five within each S and each O, and a
    // three-unit gap between letters. Any other count would misalign the comparison.
    if (intervals.size() != nominal.size()) {
      state.SkipWithError("unexpected edge count");
      return;
    }
    for (size_t i = 0; i < nominal.size(); ++i)
      worst_pct = std::max(worst_pct, std::fabs(intervals[i] - nominal[i]) / nominal[i] * 100);
  }
  state.counters["worst_mark_or_gap_error_pct"] = worst_pct;
}
// Each send spans 27 units, which is 3.24 s.
BENCHMARK(BM_MorseSos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
