// Interrupt service on the simulated Pi 2, through the GPIO character device and through
// sysfs: the time from gpio_write_pin raising an output pin to the first instruction of
// its routine on the service thread, the part of it from the edge's timestamp to the
// routine (the wake-up delay), and the time gpio_int_release takes to return.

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
pinwork::isr_t* g_record = nullptr;
int64_t g_edge_ns = 0;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

int32_t stamp_isr(int32_t) {
  const int64_t entered = now_ns();
  g_edge_ns = static_cast<int64_t>(g_record->edge_timestamp_ns);
  g_entered_ns.store(entered);
  g_entered_ns.notify_one();
  return 0;
}

double percentile(std::vector<int64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[static_cast<size_t>(fraction * (values.size() - 1))]);
}

pinwork::int_options_t options_for(const benchmark::State& state) {
  pinwork::int_options_t options;
  options.direction = pinwork::OUTPUT;
  options.via = state.range(0) == 0 ? pinwork::INT_VIA_CHARDEV : pinwork::INT_VIA_SYSFS;
  return options;
}

void BM_EdgeToRoutine(benchmark::State& state) {
  pinwork::sim::restart("pi2b");
  pinwork::isr_t isr;
  g_record = &isr;
  if (pinwork::gpio_set_int_with(isr, 20, stamp_isr, options_for(state)) != 0) {
    state.SkipWithError("no interrupt installed");
    return;
  }
  pinwork::gpio_int_enable(isr);
  std::vector<int64_t> latencies, wake_delays;
  for (auto _ : state) {
    g_entered_ns.store(0);
    const int64_t raised = now_ns();
    pinwork::gpio_write_pin(20, true);
    g_entered_ns.wait(0);
    latencies.push_back(g_entered_ns.load() - raised);
    wake_delays.push_back(g_entered_ns.load() - g_edge_ns);
    pinwork::gpio_write_pin(20, false);
  }
  pinwork::gpio_int_release(isr);
  state.SetLabel(state.range(0) == 0 ? "chardev" : "sysfs");
  state.counters["median_us"] = percentile(latencies, 0.5) / 1e3;
  state.counters["p99_us"] = percentile(latencies, 0.99) / 1e3;
  // sysfs has no timestamp of its own: there it is taken as the thread wakes.
  state.counters["edge_to_routine_median_us"] = percentile(wake_delays, 0.5) / 1e3;
}
BENCHMARK(BM_EdgeToRoutine)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_Release(benchmark::State& state) {
  pinwork::sim::restart("pi2b");
  std::vector<int64_t> durations;
  for (auto _ : state) {
    pinwork::isr_t isr;
    pinwork::gpio_set_int_with(isr, 20, stamp_isr, options_for(state));
    pinwork::gpio_int_enable(isr);
    const auto start = Clock::now();
    pinwork::gpio_int_release(isr);
    const auto took = Clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    durations.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
  }
  state.counters["median_us"] = percentile(durations, 0.5) / 1e3;
  state.counters["max_us"] = percentile(durations, 1.0) / 1e3;
  state.SetLabel(state.range(0) == 0 ? "chardev" : "sysfs");
}
BENCHMARK(BM_Release)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The service threads' own lines would bury the figures.
  pinwork::set_thread_output(pinwork::THREAD_OUTPUT_DROP);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
