// Interrupt service on the simulated Pi 2: the time from gpio_write_pin raising an output
// pin to the first instruction of its routine on the service thread, and the time
// gpio_int_release takes to return.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int64_t> g_entered_ns{0};

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

int32_t stamp_isr(int32_t) {
  g_entered_ns.store(now_ns());
  g_entered_ns.notify_one();
  return 0;
}

double percentile(std::vector<int64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[static_cast<size_t>(fraction * (values.size() - 1))]);
}

void BM_EdgeToRoutine(benchmark::State& state) {
  pinwork::sim::restart("pi2b");
  pinwork::isr_t isr;
  pinwork::gpio_set_int(isr, 20, stamp_isr, true, pinwork::OUTPUT);
  pinwork::gpio_int_enable(isr);
  std::vector<int64_t> latencies;
  for (auto _ : state) {
    g_entered_ns.store(0);
    const int64_t raised = now_ns();
    pinwork::gpio_write_pin(20, true);
    g_entered_ns.wait(0);
    latencies.push_back(g_entered_ns.load() - raised);
    pinwork::gpio_write_pin(20, false);
  }
  pinwork::gpio_int_release(isr);
  state.counters["median_us"] = percentile(latencies, 0.5) / 1e3;
  state.counters["p99_us"] = percentile(latencies, 0.99) / 1e3;
}
BENCHMARK(BM_EdgeToRoutine)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_Release(benchmark::State& state) {
  pinwork::sim::restart("pi2b");
  std::vector<int64_t> durations;
  for (auto _ : state) {
    pinwork::isr_t isr;
    pinwork::gpio_set_int(isr, 20, stamp_isr, true, pinwork::OUTPUT);
    pinwork::gpio_int_enable(isr);
    const auto start = Clock::now();
    pinwork::gpio_int_release(isr);
    const auto took = Clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    durations.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
  }
  state.counters["median_us"] = percentile(durations, 0.5) / 1e3;
  state.counters["max_us"] = percentile(durations, 1.0) / 1e3;
}
BENCHMARK(BM_Release)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
