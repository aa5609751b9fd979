#pragma once

// The simulated GPIO block: function select, output levels driven through GPSET/GPCLR,
// inputs driven from outside (tests, device models) with pull resistors, edge detection
// and GPEDS, and the edge recorder. Other models (the sysfs GPIO tree, encoders, SPI
// chips) reach it as board.model<GpioBlock>("gpio").

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/sim/board.hpp"

namespace pinwork::sim {

struct Edge {
  unsigned gpio;
  bool level;
  int64_t time_ns;  // CLOCK_MONOTONIC
};

class GpioBlock : public RegisterBlock {
 public:
  static constexpr unsigned kPins = 54;

  void on_store(uint32_t index, uint32_t value) override;

  // Drives a pin from outside (a test or a device model); an output pin ignores it.
  void set_input(unsigned gpio, bool level);
  // Stops driving a pin from outside: its pull resistor decides its level again.
  void release_input(unsigned gpio);
  bool level(unsigned gpio);
  // Function-select code as the GPFSEL field holds it (0 input, 1 output, 4 ALT0, ...).
  uint32_t function(unsigned gpio);
  // Sets the function-select field as the kernel does when sysfs changes a direction.
  void set_function(unsigned gpio, uint32_t code);

  // Called for every level change of every pin, on the thread that caused it, with
  // the block's lock held: a listener must not call back into the block.
  using Listener = std::function<void(const Edge&)>;
  void add_listener(Listener listener);

  std::vector<Edge> edges();
  void clear_edges();

 private:
  std::recursive_mutex mutex_;
  // Implementation state is the GPIO model's own.
};

}  // namespace pinwork::sim
