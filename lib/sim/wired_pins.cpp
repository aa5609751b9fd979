/*
 * Each public change takes the chip lock, updates the shared drive state or wires, then calls
 * settle_and_deliver. That runs the chip's settle and then passes the held lock on to the edge
 * record's delivery. Reads of conflicts and edges take the same lock.
 */
#include "sim/wired_pins.hpp"

#include <utility>

namespace pinwork::sim {

void WiredPins::settle_and_deliver(std::unique_lock<std::mutex>& lock) {
  settle();
  record_.deliver(lock);
}

void WiredPins::add_listener(Listener listener) {
  std::lock_guard lock(mutex_);
  record_.add_listener(std::move(listener));
}

void WiredPins::set_input(unsigned gpio, bool level) {
  // A GPIO at or above kPins is ignored without settling.
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  const uint64_t bit = uint64_t{1} << gpio;
  driven_ |= bit;
  driven_level_ = level ? driven_level_ | bit : driven_level_ & ~bit;
  settle_and_deliver(lock);
}

void WiredPins::release_input(unsigned gpio) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  // driven_level_ keeps the old bit; it is unused while the driven_ bit is clear.
  driven_ &= ~(uint64_t{1} << gpio);
  settle_and_deliver(lock);
}

bool WiredPins::connect(unsigned gpio_a, unsigned gpio_b) {
  // A pin wired to itself is refused here; disconnect has no such check, and a missing wire is a
  // no-op in WireNets.
  if (gpio_a >= kPins || gpio_b >= kPins || gpio_a == gpio_b) return false;
  std::unique_lock lock(mutex_);
  nets_.connect(gpio_a, gpio_b);
  settle_and_deliver(lock);
  return true;
}

void WiredPins::disconnect(unsigned gpio_a, unsigned gpio_b) {
  if (gpio_a >= kPins || gpio_b >= kPins) return;
  std::unique_lock lock(mutex_);
  nets_.disconnect(gpio_a, gpio_b);
  settle_and_deliver(lock);
}

uint64_t WiredPins::wire_conflicts() {
  std::lock_guard lock(mutex_);
  return conflicts_;
}

std::vector<Edge> WiredPins::edges() {
  std::lock_guard lock(mutex_);
  return record_.edges();
}

void WiredPins::clear_edges() {
  std::lock_guard lock(mutex_);
  record_.clear();
}

}  // namespace pinwork::sim
