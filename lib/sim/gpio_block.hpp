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
#include "sim/wired_pins.hpp"

namespace pinwork::sim {

class GpioBlock final : public RegisterBlock, public WiredPins {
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

  // Function-select code as the GPFSEL field holds it (0 input, 1 output, 4 ALT0, ...).
  uint32_t function(unsigned gpio) override;
  // Pull resistor set by the GPPUD/GPPUDCLK sequence or BCM2711's pull registers.
  uint32_t pull(unsigned gpio) override;
  // How often the library has loaded the level word (GPLEV0 or GPLEV1) holding a pin.
  uint64_t level_reads(unsigned gpio) const override;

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
  void settle() override;

  const bool bcm2711_;
  uint64_t outputs_ = 0;      // pins whose function is output
  uint64_t latch_ = 0;        // output latch written by GPSET/GPCLR
  uint64_t levels_ = 0;       // current pin levels (GPLEV)
  uint64_t events_ = 0;       // GPEDS; the page copy is rewritten after every store
  uint64_t pulled_up_ = 0;    // pins whose pull resistor is up
  uint64_t pulled_down_ = 0;  // pins whose pull resistor is down
  uint32_t pudclk_[2] = {};
  uint8_t pulls_[kPins] = {};
  // The BCM2711's GPIO 54 to 57: not modelled as pins, but their pull fields read back.
  uint8_t upper_pulls_[4] = {};
  std::atomic<uint64_t> level_reads_[2] = {};
};

}  // namespace pinwork::sim
