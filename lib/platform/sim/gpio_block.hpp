#pragma once

// The simulated GPIO block: function select, output levels driven through GPSET/GPCLR,
// inputs driven from outside (tests, device models) with pull resistors, wires between
// pins, edge detection and GPEDS, and the edge recorder. Other models (the sysfs GPIO tree,
// encoders, SPI chips) reach it as board.model<GpioBlock>("gpio").

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/sim/board.hpp"
#include "platform/sim/wire_nets.hpp"

namespace pinwork::sim {

// Edge (gpio, level, CLOCK_MONOTONIC time in ns) is declared in <pinwork/sim.hpp>.

class GpioBlock : public RegisterBlock {
 public:
  static constexpr unsigned kPins = 54;

  // bcm2711: pulls through GPIO_PUP_PDN_CNTRL_REG0..3; the GPPUD sequence does nothing.
  explicit GpioBlock(bool bcm2711 = false);

  void on_store(uint32_t index, uint32_t value) override;
  // Counts the library's loads of GPLEV0 and GPLEV1.
  void on_load(uint32_t index) override;
  bool mappable() const override;

  // Drives a pin from outside (a test or a device model); an output pin ignores it.
  void set_input(unsigned gpio, bool level);
  // Stops driving a pin from outside: its pull resistor decides its level again.
  void release_input(unsigned gpio);
  bool level(unsigned gpio);
  // Function-select code as the GPFSEL field holds it (0 input, 1 output, 4 ALT0, ...).
  uint32_t function(unsigned gpio);
  // Sets the function-select field as the kernel does when sysfs changes a direction.
  void set_function(unsigned gpio, uint32_t code);
  // Pull resistor set by the GPPUD/GPPUDCLK sequence or BCM2711's pull registers:
  // 0 none, 1 down, 2 up.
  uint32_t pull(unsigned gpio);

  // How often the library has loaded the level word (GPLEV0 or GPLEV1) holding a pin.
  uint64_t level_reads(unsigned gpio) const;

  // Joins two pins with a wire (false for a pin off the chip or a pin joined to itself);
  // taking away a wire that is not there does nothing.
  bool connect(unsigned gpio_a, unsigned gpio_b);
  void disconnect(unsigned gpio_a, unsigned gpio_b);
  // The drivers that fight on a wired net, one bit each.
  uint64_t wire_conflicts();

  // Called for every level change of every pin, on the thread that caused it, with
  // the block's lock held: a listener must not call back into the block.
  using Listener = std::function<void(const Edge&)>;
  void add_listener(Listener listener);

  // The recorded level changes, oldest first. The recorder keeps the latest
  // kEdgeCapacity changes, so a long toggle run cannot eat the memory.
  static constexpr size_t kEdgeCapacity = size_t{1} << 20;
  std::vector<Edge> edges();
  void clear_edges();

 private:
  uint32_t word(uint32_t index) const;
  void put(uint32_t index, uint32_t value);
  uint64_t pair(uint32_t first_index) const;
  void refresh_outputs();
  void set_pull(unsigned gpio, uint32_t pull);
  void latch_pulls(uint32_t clock_index, uint32_t value);
  void program_pulls(uint32_t register_index, uint32_t value);
  void write_pull_registers();
  // Recomputes every pin's level from latch, outside drive and pull, records and
  // reports the changes, and updates GPLEV and GPEDS.
  void settle();
  // The levels of the wired pins replace their own; a fight that starts is logged.
  uint64_t settle_nets(uint64_t own_levels);
  void record(unsigned gpio, bool level, int64_t time_ns);

  const bool bcm2711_;
  std::recursive_mutex mutex_;
  uint64_t outputs_ = 0;       // pins whose function is output
  uint64_t latch_ = 0;         // output latch written by GPSET/GPCLR
  uint64_t driven_ = 0;        // pins driven from outside
  uint64_t driven_level_ = 0;  // their levels
  uint64_t levels_ = 0;        // current pin levels (GPLEV)
  uint64_t events_ = 0;        // GPEDS; the page copy is rewritten after every store
  uint64_t pulled_up_ = 0;     // pins whose pull resistor is up
  uint64_t pulled_down_ = 0;   // pins whose pull resistor is down
  uint64_t conflicts_ = 0;     // drivers fighting on a wired net
  WireNets nets_;
  uint32_t pudclk_[2] = {};
  uint8_t pulls_[kPins] = {};
  std::atomic<uint64_t> level_reads_[2] = {};
  std::vector<Listener> listeners_;
  std::vector<Edge> ring_;
  size_t ring_next_ = 0;
};

}  // namespace pinwork::sim
