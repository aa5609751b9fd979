// How far wait_microseconds overshoots its target: median and 99th percentile.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <pinwork/pinwork.hpp>
#include <vector>

namespace {

int64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void BM_WaitMicrosecondsOvershoot(benchmark::State& state) {
  const int64_t us = state.range(0);
  std::vector<double> overshoot_us;
  for (auto _ : state) {
    const int64_t start = monotonic_ns();
    pinwork::wait_microseconds(us);
    // Overshoot is the elapsed microseconds minus the target: at 999 µs, 1,050,000 ns elapsed
    // gives 1050 − 999 = 51 µs.
    overshoot_us.push_back(static_cast<double>(monotonic_ns() - start) / 1000.0 -
                           static_cast<double>(us));
  }
  std::sort(overshoot_us.begin(), overshoot_us.end());
  // These are indices into the sorted samples. With the 2000 fixed iterations, the median is
  // element 1000, the 99th percentile is element 1980 and the maximum is the last.
  state.counters["median_us"] = overshoot_us[overshoot_us.size() / 2];
  state.counters["p99_us"] = overshoot_us[overshoot_us.size() * 99 / 100];
  state.counters["max_us"] = overshoot_us.back();
}

BENCHMARK(BM_WaitMicrosecondsOvershoot)
    ->Arg(10)
    ->Arg(100)
    ->Arg(999)
    ->Arg(2500)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
