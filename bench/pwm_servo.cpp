// Servo pulses on the simulated board, measured from the edge recorder: the settings of
// SERVO_Test (range 1000, values 30/80/130 at 50 Hz) at -180, 0 and +180 degrees, three
// servos running at once for three seconds. Counters per position: the median and 99th
// percentile of |pulse - expected| in microseconds, and the median pulse itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pinwork;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void BM_ServoPulses(benchmark::State& state) {
  if (!sim::active() || rpi_hw() != "BCM2709") sim::restart("pi2b");
  struct Position {
    int32_t hdrpin, angle;
    double expected_us;
    const char* name;
  };
  constexpr Position kPositions[] = {
      {15, -180, 601, "minus180"}, {16, 0, 1602, "zero"}, {18, 180, 2603, "plus180"}};
  std::vector<double> errors[3], pulses[3];
  for (auto _ : state) {
    sim::clear_edges();
    SERVO_struct_t servos[3];
    for (int i = 0; i < 3; ++i) {
      SERVO_Setup(servos[i], kPositions[i].hdrpin, i + 1, 1000, 30, 80, 130, kPositions[i].name,
                  50.0);
      SERVO_Write(servos[i], kPositions[i].angle);
      GPIO_Setup(servos[i].HWAccess);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto edges = sim::edges();
    for (auto& servo : servos) pwm_SetStruct(servo.HWAccess, 0, 50.0, 1000, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // threads end within a period
    for (int i = 0; i < 3; ++i) {
      const auto gpio = static_cast<unsigned>(hdrpin_to_gpio(kPositions[i].hdrpin));
      int64_t rise = -1;
      for (const auto& edge : edges) {
        if (edge.gpio != gpio) continue;
        if (edge.level) {
          rise = edge.time_ns;
        } else if (rise >= 0) {
          const double pulse = (edge.time_ns - rise) / 1000.0;
          pulses[i].push_back(pulse);
          errors[i].push_back(std::abs(pulse - kPositions[i].expected_us));
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    const std::string name = kPositions[i].name;
    state.counters[name + "_pulse_median_us"] = percentile(pulses[i], 0.5);
    state.counters[name + "_err_median_us"] = percentile(errors[i], 0.5);
    state.counters[name + "_err_p99_us"] = percentile(errors[i], 0.99);
  }
}
BENCHMARK(BM_ServoPulses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
