#pragma once

// The edge recorder a GPIO chip model keeps: every level change of every pin with its
// CLOCK_MONOTONIC time, and the listeners (the simulated kernel's GPIO drivers) that
// hear of the changes. The chip model guards it with its own lock.

#include <cstdint>
#include <vector>

#include "platform/sim/gpio_pins.hpp"

namespace pinwork::sim {

int64_t monotonic_ns();

class EdgeRecord {
 public:
  // The recorder keeps the latest kCapacity changes, so a long toggle run cannot eat the
  // memory.
  static constexpr size_t kCapacity = size_t{1} << 20;

  // Records a change; notify: the listeners hear of it too.
  void record(const Edge& edge, bool notify);
  void add_listener(GpioPins::Listener listener);
  // Oldest first.
  std::vector<Edge> edges() const;
  void clear();

 private:
  std::vector<GpioPins::Listener> listeners_;
  std::vector<Edge> ring_;
  size_t next_ = 0;
};

}  // namespace pinwork::sim
