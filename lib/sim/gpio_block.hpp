#pragma once

// The simulated GPIO block: function select, output levels driven through GPSET/GPCLR,
// inputs driven from outside (tests, device models) with pull resistors, wires between
// pins, edge detection and GPEDS, and the edge recorder. Other models reach it as
// board.model<GpioBlock>("gpio"), or as the board's GpioPins.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/board.hpp"
#include "sim/edge_record.hpp"
#include "sim/gpio_pins.hpp"
#include "sim/wire_nets.hpp"

namespace pinwork::sim {

class GpioBlock : public RegisterBlock, public GpioPins {
 public:
  // bcm2711: pulls through GPIO_PUP_PDN_CNTRL_REG0..3; the GPPUD sequence does nothing.
  explicit GpioBlock(bool bcm2711 = false);

  void on_store(uint32_t index, uint32_t value) override;
  // Counts the library's loads of GPLEV0 and GPLEV1.
  void on_load(uint32_t index) override;
  bool mappable() const override;

  bool level(unsigned gpio) override;
  Direction direction(unsigned gpio) override;
  void make_input(unsigned gpio) override;
  void make_output(unsigned gpio) override;
  // Through GPSET/GPCLR, as the kernel's driver does.
  void drive(unsigned gpio, bool level) override;
  // Through the GPPUD/GPPUDCLK sequence or BCM2711's pull registers.
  void set_bias(unsigned gpio, uint32_t pull) override;
  // Freeing a line turns the pin back into an input, as the pin controller does.
  void free_line(unsigned gpio) override;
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
  // Function-select code as the GPFSEL field holds it (0 input, 1 output, 4 ALT0, ...).
  uint32_t function(unsigned gpio) override;
  // Pull resistor set by the GPPUD/GPPUDCLK sequence or BCM2711's pull registers.
  uint32_t pull(unsigned gpio) override;
  // How often the library has loaded the level word (GPLEV0 or GPLEV1) holding a pin.
  uint64_t level_reads(unsigned gpio) const override;
  std::vector<Edge> edges() override;
  void clear_edges() override;

  // Sets the function-select field as the kernel does when sysfs changes a direction.
  void set_function(unsigned gpio, uint32_t code);

 private:
  uint32_t word(uint32_t index) const;
  void put(uint32_t index, uint32_t value);
  uint64_t pair(uint32_t first_index) const;
  // A store's effect on the model's state, before the pins settle.
  void store(uint32_t index, uint32_t value);
  void refresh_outputs();
  void set_pull(unsigned gpio, uint32_t pull);
  void latch_pulls(uint32_t clock_index, uint32_t value);
  void program_pulls(uint32_t register_index, uint32_t value);
  void write_pull_registers();
  // Recomputes every pin's level from latch, outside drive and pull, records and
  // reports the changes, and updates GPLEV and GPEDS.
  void settle();

  const bool bcm2711_;
  std::mutex mutex_;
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
  // The BCM2711's GPIO 54 to 57: not modelled as pins, but their pull fields read back.
  uint8_t upper_pulls_[4] = {};
  std::atomic<uint64_t> level_reads_[2] = {};
  EdgeRecord record_;
};

}  // namespace pinwork::sim
