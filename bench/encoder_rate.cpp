// Lost steps of a simulated encoder turned at a given rate (steps per second), without
// waiting for the sampling thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

namespace {

using namespace pinwork;

const sim::EncoderPins kPins{22, 23, -1};
constexpr int kSteps = 500;
// Counts are taken relative to this value, and the counter range passed below is twice it.
constexpr uint32_t kMiddle = 10000;

// Waits until pin A has been read at least twice more, so the sampling thread has taken in the
// current levels before the code goes on.
void settle() {
  const uint64_t target = sim::level_reads(kPins.a) + 2;
  while (sim::level_reads(kPins.a) < target)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_EncoderRate(benchmark::State& state) {
  sim::restart("pi2b");
  GPIO_struct_t a, b;
  GPIO_SetStruct(a, INPUT, 1, kPins.a, "A", 0);
  GPIO_SetStruct(b, INPUT, 2, kPins.b, "B", 0);
  // Microseconds per step, with integer division: 1500 steps/s gives 666 µs.
  const int64_t step_us = 1000000 / state.range(0);
  int64_t worst_lost = 0;
  for (auto _ : state) {
    sim::encoder_set_state(kPins, 2);
    ENC_RotEncInitNoSwitch(1, a, b, false, kMiddle, 2 * kMiddle, 4);
    settle();
    sim::encoder_turn(kPins, kSteps, step_us);
    settle();
    // Steps the counter did not register: a count of 10480 after 500 steps means 20 lost. Only the
    // worst iteration is kept.
    const int64_t lost = kSteps - (static_cast<int64_t>(ENC_GetCounter(1)) - kMiddle);
    worst_lost = std::max(worst_lost, lost);
  }
  ENC_TerminateAll();
  state.counters["lost_steps"] = static_cast<double>(worst_lost);
}
BENCHMARK(BM_EncoderRate)
    ->Arg(250)
    ->Arg(400)
    ->Arg(600)
    ->Arg(800)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
