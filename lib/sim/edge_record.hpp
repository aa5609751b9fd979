#pragma once

// The edge recorder a GPIO chip model keeps: every level change of every pin with its
// CLOCK_MONOTONIC time, and the listeners (the simulated kernel's GPIO drivers) that
// hear of the changes. The chip model guards it with its own lock, and hands the changes
// to the listeners with that lock released, so that a listener may call back into the
// chip.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/gpio_pins.hpp"

namespace pinwork::sim {

class EdgeRecord {
 public:
  // The recorder keeps the latest kCapacity changes, so a long toggle run cannot eat the
  // memory.
  static constexpr size_t kCapacity = size_t{1} << 20;

  // Records a change; notify: the listeners hear of it at the next deliver().
  void record(const Edge& edge, bool notify);
  // Hands the changes recorded for the listeners to them in the order they were
  // recorded. lock is the chip's, held on entry and on return and released while the
  // listeners run. One thread hands over at a time: a thread that finds another doing
  // so waits until that one has handed over its changes too, so every caller returns
  // with its changes heard; a listener's own call back into the chip returns at once.
  void deliver(std::unique_lock<std::mutex>& lock);
  // The simulated kernel's drivers: the character device and sysfs.
  static constexpr size_t kMaxListeners = 4;
  void add_listener(GpioPins::Listener listener);
  // Oldest first.
  std::vector<Edge> edges() const;
  void clear();

 private:
  // Filled up to listener_count_ and never changed after: the delivering thread reads
  // them without the lock.
  std::array<GpioPins::Listener, kMaxListeners> listeners_;
  size_t listener_count_ = 0;
  std::vector<Edge> ring_;
  size_t next_ = 0;
  std::vector<Edge> undelivered_;
  std::vector<Edge> handing_over_;  // the deliverer's alone while it runs the listeners
  uint64_t recorded_ = 0;           // changes recorded for the listeners so far
  uint64_t delivered_ = 0;          // of them, those handed over
  bool delivering_ = false;
  std::thread::id deliverer_;
  std::condition_variable handed_over_;
};

}  // namespace pinwork::sim
