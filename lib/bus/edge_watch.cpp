/*
 * Ties a caller's routine to one GPIO's edges. open claims the pin, publishes the watch in a
 * per-GPIO table and installs an interrupt. The interrupt's service thread then calls
 * call_watch_routine, which finds the watch by GPIO and hands the routine the last edge. The
 * destructor releases the interrupt, clears the slot and returns the claim, in that order. A
 * moved-from watch holds nothing, and its getters give 0, INT_PATH_NONE and -1.
 */
#include <array>
#include <atomic>
#include <pinwork/pinwork.hpp>

#include "base/shared_field.hpp"
#include "gpio/areas.hpp"
#include "gpio/pin_claims.hpp"

namespace pinwork {

struct EdgeWatch::Watch {
  isr_t isr;
  EdgeRoutine routine;
};

namespace {

// The interrupt record only passes the GPIO number to its routine: the watch of each GPIO
// is found here. A claim keeps it to one watch per GPIO.
std::array<std::atomic<EdgeWatch::Watch*>, kGpioCount> g_watches{};

int32_t call_watch_routine(int32_t gpio) {
  // The acquire pairs with the release stores in open and the destructor, so a watch found here is
  // fully built.
  EdgeWatch::Watch* watch = g_watches[gpio].load(std::memory_order_acquire);
  if (watch && watch->routine) watch->routine(gpio_int_last_edge(watch->isr));
  return 0;
}

}  // namespace

Result<EdgeWatch> EdgeWatch::open(unsigned gpio, EdgeRoutine routine,
                                  const int_options_t& options) {
  const char* op = "EdgeWatch::open";
  const auto number = static_cast<int32_t>(gpio);
  if (std::string refusal = gpio::claim_pin(op, number, "an EdgeWatch"); !refusal.empty())
    return Result<EdgeWatch>::Failure{refusal};
  auto watch = std::make_unique<Watch>();
  watch->routine = std::move(routine);
  // The watch is published before the interrupt exists, so the service thread finds it from the
  // first edge.
  g_watches[number].store(watch.get(), std::memory_order_release);
  // On failure, open's steps are undone in reverse: the interrupt record, the table slot, then the
  // pin claim.
  if (gpio_set_int_with(watch->isr, number, call_watch_routine, options) != 0) {
    gpio_int_release(watch->isr);
    g_watches[number].store(nullptr, std::memory_order_release);
    gpio::release_pin_claim(number);
    const std::string line = std::string(op) + ": no edge interrupt for GPIO " + Num2Str(number);
    LOG_Line(Log_ERROR, line);
    return Result<EdgeWatch>::Failure{line};
  }
  gpio_int_enable(watch->isr);
  return EdgeWatch(std::move(watch));
}

EdgeWatch::EdgeWatch(std::unique_ptr<Watch> watch) : watch_(std::move(watch)) {}

EdgeWatch::EdgeWatch(EdgeWatch&& other) noexcept = default;

EdgeWatch& EdgeWatch::operator=(EdgeWatch&& other) noexcept {
  if (this != &other) {
    // The old watch moves into previous and is released when previous leaves scope, after this has
    // taken other's.
    const EdgeWatch previous(std::move(*this));
    watch_ = std::move(other.watch_);
  }
  return *this;
}

EdgeWatch::~EdgeWatch() {
  if (!watch_) return;
  const int32_t gpio = watch_->isr.gpio;
  // The thread has ended once the release returns: no routine call can still find the watch.
  gpio_int_release(watch_->isr);
  g_watches[gpio].store(nullptr, std::memory_order_release);
  gpio::release_pin_claim(gpio);
}

uint32_t EdgeWatch::edges() const {
  // int_cnt_raw counts every edge served, even while the routine is disabled.
  return watch_ ? base::load_shared(watch_->isr.int_cnt_raw) : 0;
}

t_int_path EdgeWatch::path() const {
  return watch_ ? static_cast<t_int_path>(base::load_shared(watch_->isr.int_path)) : INT_PATH_NONE;
}

int32_t EdgeWatch::gpio() const { return watch_ ? watch_->isr.gpio : -1; }

}  // namespace pinwork
