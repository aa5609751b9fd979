// Edge interrupts on a board itself (as root, without PINWORK_SIM), through the GPIO
// character device and through sysfs: the time from the store that raises an output pin
// to its routine, and from the kernel's timestamp of the edge to the routine (the wake-up
// delay; sysfs has no timestamp, there it is the wake itself). scripts/pi/check-pi runs
// it on the emulated boards, whose edges are found by a module sampling the level about
// every millisecond, so the store-to-routine figure there is mostly that sampling.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <vector>

using namespace pinwork;

namespace {

constexpr int32_t kGpio = 20;
constexpr int kEdges = 200;
constexpr uint32_t kHoldMs = 10;

std::atomic<int64_t> g_entered_ns{0};
const isr_t* g_record = nullptr;
int64_t g_edge_ns = 0;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

int32_t stamp(int32_t) {
  const int64_t entered = monotonic_ns();
  g_edge_ns = static_cast<int64_t>(g_record->edge_timestamp_ns);
  g_entered_ns.store(entered);
  return 0;
}

double percentile_us(std::vector<int64_t> values, double fraction) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[static_cast<size_t>(fraction * (values.size() - 1))]) / 1e3;
}

// Stores the level and waits for the routine to see the edge: the time from the store to
// the routine, or -1 when no edge came within three seconds.
int64_t edge_delay(bool level) {
  g_entered_ns.store(0);
  const int64_t stored = monotonic_ns();
  gpio_write_pin(kGpio, level);
  const int64_t deadline = stored + 3000000000;
  while (g_entered_ns.load() == 0 && monotonic_ns() < deadline) wait_milliseconds(1);
  return g_entered_ns.load() == 0 ? -1 : g_entered_ns.load() - stored;
}

// Rising edges one at a time, each waited for; false when one never came. Both edges
// are watched, and each falling one waited for too: the emulated board's sampler can be
// held up longer than a level lasts, and a low it never saw would be no edge at all.
bool measure(t_int_via via) {
  const char* name = via == INT_VIA_CHARDEV ? "chardev" : "sysfs";
  isr_t isr;
  g_record = &isr;
  int_options_t options;
  options.edge = INT_EDGE_BOTH;
  options.direction = OUTPUT;
  options.via = via;
  if (gpio_set_int_with(isr, kGpio, stamp, options) != 0) return false;
  gpio_int_enable(isr);
  std::vector<int64_t> store_to_routine, edge_to_routine;
  if (gpio_read_pin(kGpio)) edge_delay(false);
  for (int n = 0; n < kEdges; ++n) {
    wait_milliseconds(kHoldMs);
    const int64_t rising = edge_delay(true);
    if (rising < 0) break;
    store_to_routine.push_back(rising);
    edge_to_routine.push_back(g_entered_ns.load() - g_edge_ns);
    wait_milliseconds(kHoldMs);
    if (edge_delay(false) < 0) break;
  }
  gpio_int_release(isr);
  gpio_write_pin(kGpio, false);
  gpio_set_INPUT(kGpio);
  if (store_to_routine.size() != kEdges) {
    std::printf("%-8s only %zu of %d edges came\n", name, store_to_routine.size(), kEdges);
    return false;
  }
  std::printf(
      "%-8s store to routine: median %8.1f us  p99 %8.1f us   "
      "edge timestamp to routine: median %8.1f us  p99 %8.1f us\n",
      name, percentile_us(store_to_routine, 0.5), percentile_us(store_to_routine, 0.99),
      percentile_us(edge_to_routine, 0.5), percentile_us(edge_to_routine, 0.99));
  return true;
}

}  // namespace

int main() {
  if (sim::active() || !board_has_mmap()) {
    std::fprintf(stderr, "edge_latency: needs the board itself, as root, without PINWORK_SIM\n");
    return 1;
  }
  set_thread_output(THREAD_OUTPUT_DROP);
  const bool chardev = measure(INT_VIA_CHARDEV);
  const bool sysfs = measure(INT_VIA_SYSFS);
  return chardev && sysfs ? 0 : 1;
}
