// Toggle rate of a GPIO on the simulated board: GPIO_Switch and gpio_write_pin beside the
// bare stores they are made of, on the Pi 2's GPIO block and the Pi 5's RP1 (pi5:1). "store helper
// on the simulated page" is the floor for anything that switches a simulated pin: the volatile
// store plus the board's reaction (level update and edge record); "plain volatile store" leaves the
// board out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "base/regs.hpp"

namespace {

using namespace pinwork;

constexpr int32_t kGpio = 17;
constexpr uint32_t kMask = 1u << kGpio;

void on_simulated_pi2() {
  if (!sim::active() || rpi_hw() != "BCM2709") sim::restart("pi2b");
  gpio_set_OUTPUT(kGpio);
  sim::clear_edges();
}

// Argument 0: the Pi 2's BCM283x GPIO block; 1: the Pi 5's RP1.
void on_simulated_board(const benchmark::State& state) {
  if (state.range(0) == 0) {
    on_simulated_pi2();
    return;
  }
  sim::restart("pi5");
  gpio_set_OUTPUT(kGpio);
  sim::clear_edges();
}

void BM_PlainVolatileStore(benchmark::State& state) {
  alignas(4096) static volatile uint32_t page[1024];
  bool on = false;
  for (auto _ : state) {
    on = !on;
    page[on ? 7 : 10] = kMask;
  }
  benchmark::DoNotOptimize(page[7]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainVolatileStore);

void BM_StoreHelperOnSimulatedPage(benchmark::State& state) {
  on_simulated_pi2();
  volatile uint32_t* page = sim::register_address(sim::Area::gpio, 0);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    reg_store(page + (on ? 7 : 10), kMask);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreHelperOnSimulatedPage);

void BM_GPIO_Switch(benchmark::State& state) {
  on_simulated_board(state);
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, kGpio, "bench", 0);
  GPIO_Setup(pin);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    GPIO_Switch(pin, on);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GPIO_Switch)->ArgName("pi5")->Arg(0)->Arg(1);

void BM_gpio_write_pin(benchmark::State& state) {
  on_simulated_board(state);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    gpio_write_pin(kGpio, on);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_gpio_write_pin)->ArgName("pi5")->Arg(0)->Arg(1);

void BM_OutputPin_set(benchmark::State& state) {
  on_simulated_board(state);
  Result<OutputPin> pin = OutputPin::open(kGpio);
  if (!pin) {
    state.SkipWithError(pin.error().c_str());
    return;
  }
  bool on = false;
  for (auto _ : state) {
    on = !on;
    pin->set(on);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OutputPin_set)->ArgName("pi5")->Arg(0)->Arg(1);

// The same with a jumper to an input: every store also settles the net.
void BM_gpio_write_pin_through_wire(benchmark::State& state) {
  on_simulated_pi2();
  constexpr unsigned kWired = 27;
  sim::connect(kGpio, kWired);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    gpio_write_pin(kGpio, on);
  }
  sim::disconnect(kGpio, kWired);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_gpio_write_pin_through_wire);

// The self-test's own loop: two stores per cycle straight into the mapped page. Its
// printout goes to the null device; items are stores, as in the loops above.
void BM_GPIO_Toggle_Test(benchmark::State& state) {
  on_simulated_pi2();
  const auto samples = static_cast<uint64_t>(state.range(0));
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  for (auto _ : state) GPIO_Toggle_Test(kGpio, samples);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(null);
  close(saved);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples) * 2);
}
BENCHMARK(BM_GPIO_Toggle_Test)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
