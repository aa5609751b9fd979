#pragma once

// Wires between simulated pins, as jumpers between header pins, and the level each net
// of joined pins settles to. The GPIO block owns one and asks it for the levels of the
// wired pins whenever it settles.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace pinwork::sim {

// What the pins themselves do, one bit per GPIO.
struct PinDrive {
  uint64_t outputs;       // function is output
  uint64_t latch;         // output latch (GPSET/GPCLR)
  uint64_t driven;        // driven from outside
  uint64_t driven_level;  // the level they are driven to
  uint64_t pulled_up;
  uint64_t pulled_down;
};

class WireNets {
 public:
  // Pins are GPIO numbers below 64; the caller keeps them on the chip.
  void connect(unsigned gpio_a, unsigned gpio_b);
  void disconnect(unsigned gpio_a, unsigned gpio_b);

  // Every pin on a net of two or more; 0 without wires.
  uint64_t wired() const { return wired_; }
  const std::vector<uint64_t>& nets() const { return nets_; }

  // The level of every wired pin (one bit each). Outputs drive their net; without an
  // output, pins driven from outside do; without either, the pulls decide: more pull-ups
  // than pull-downs read high, as equal resistors on a shared node divide the supply.
  // Drivers at different levels fight: fight gets their bits, by the level each drives,
  // and the net reads low.
  struct Fight {
    uint64_t high = 0;
    uint64_t low = 0;
  };
  uint64_t levels(const PinDrive& pins, Fight& fight) const;

  // own_levels (each pin's level by itself) with the wired pins' levels in place of their
  // own. conflicts holds the fighting drivers of the last settle; a fight that starts now
  // is logged.
  uint64_t settle(const PinDrive& pins, uint64_t own_levels, uint64_t& conflicts) const;

 private:
  void rebuild();

  std::set<std::pair<unsigned, unsigned>> wires_;  // lower GPIO first
  std::vector<uint64_t> nets_;                     // pin masks of the nets
  uint64_t wired_ = 0;
};

}  // namespace pinwork::sim
