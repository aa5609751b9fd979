#pragma once

// What the two simulated GPIO chips (the BCM283x GPIO block and RP1) share: pins driven
// from outside, wires between pins and the fights on them, and the edge record, all
// under the chip's one lock. A chip recomputes its pins in settle(), which runs with the
// lock held after every change; the changes it records are handed to the listeners once
// it returns.

#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/edge_record.hpp"
#include "sim/gpio_pins.hpp"
#include "sim/wire_nets.hpp"

namespace pinwork::sim {

class WiredPins : public GpioPins {
 public:
  void add_listener(Listener listener) override;
  // Drives a pin from outside (a test or a device model); an output pin ignores it.
  void set_input(unsigned gpio, bool level) override;
  // Stops driving a pin from outside: its pull resistor decides its level again.
  void release_input(unsigned gpio) override;
  // Joins two pins with a wire (false for a pin off the chip or a pin joined to itself);
  // taking away a wire that is not there does nothing.
  bool connect(unsigned gpio_a, unsigned gpio_b) override;
  void disconnect(unsigned gpio_a, unsigned gpio_b) override;
  // The drivers that fight on a wired net, one bit each.
  uint64_t wire_conflicts() override;
  std::vector<Edge> edges() override;
  void clear_edges() override;

 protected:
  // Recomputes every pin's level, records the changes and updates the chip's registers.
  virtual void settle() = 0;
  // Settles after a change made under lock, then hands the changes to the listeners.
  void settle_and_deliver(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  uint64_t driven_ = 0;        // pins driven from outside
  uint64_t driven_level_ = 0;  // their levels
  uint64_t conflicts_ = 0;     // drivers fighting on a wired net
  WireNets nets_;
  EdgeRecord record_;
};

}  // namespace pinwork::sim
