// Software PWM timing on the simulated board, measured from the edge recorder: 50 Hz,
// range 1000, value 500 for five seconds. Counters: period error (median and 99th
// percentile of |error| in percent), high-time error (median and 99th percentile of
// |error| in microseconds) and the error of the average frequency in percent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>
#include <vector>

namespace {

using namespace pinwork;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void BM_SoftwarePwm(benchmark::State& state) {
  constexpr int32_t kGpio = 22;
  if (!sim::active() || rpi_hw() != "BCM2709") sim::restart("pi2b");
  std::vector<double> periods, highs;
  double period_us = 0, high_us = 0, seconds = 0;
  size_t cycles = 0;
  for (auto _ : state) {
    sim::clear_edges();
    GPIO_struct_t pin;
    GPIO_SetStruct(pin, PWMSW, 1, kGpio, "bench", 0);
    pwm_SetStruct(pin, 0, 50.0, 1000, 500);
    period_us = pin.PWM.pwm_period_us;
    high_us = pin.PWM.pwm_dutycycle_us;
    GPIO_Setup(pin);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const auto edges = sim::edges(kGpio);
    pwm_SetStruct(pin, 0, 50.0, 1000, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the thread ends within a period
    std::vector<int64_t> rises;
    for (size_t i = 0; i < edges.size(); ++i) {
      if (!edges[i].level) continue;
      rises.push_back(edges[i].time_ns);
      if (i + 1 < edges.size())
        highs.push_back(std::abs((edges[i + 1].time_ns - edges[i].time_ns) / 1000.0 - high_us));
    }
    for (size_t i = 1; i < rises.size(); ++i)
      periods.push_back(std::abs((rises[i] - rises[i - 1]) / 1000.0 - period_us) / period_us *
                        100.0);
    if (rises.size() > 1) {
      cycles += rises.size() - 1;
      seconds += (rises.back() - rises.front()) / 1e9;
    }
  }
  const double average_hz = static_cast<double>(cycles) / seconds;
  state.counters["period_err_median_pct"] = percentile(periods, 0.5);
  state.counters["period_err_p99_pct"] = percentile(periods, 0.99);
  state.counters["high_err_median_us"] = percentile(highs, 0.5);
  state.counters["high_err_p99_us"] = percentile(highs, 0.99);
  state.counters["avg_freq_err_pct"] =
      std::abs(average_hz - 1e6 / period_us) / (1e6 / period_us) * 100.0;
  state.counters["periods"] = static_cast<double>(periods.size());
}
BENCHMARK(BM_SoftwarePwm)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
