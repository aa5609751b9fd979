#pragma once

// The simulated RP1 I/O chip's GPIO: IO_BANK0 (per-pin STATUS and CTRL, the banks'
// interrupt registers), SYS_RIO0 (OUT, OE, SYNC_IN) and PADS_BANK0 (voltage select, per-pin
// pads), banks 0 to 2, each register with its XOR, SET and CLR aliases. One block of 0x30
// pages from IO_BANK0 on. Pins are driven from outside, wired and recorded as on the
// BCM283x GPIO block; the simulated kernel's GPIO drivers reach it as the board's GpioPins.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/board.hpp"
#include "sim/rp1_layout.hpp"
#include "sim/unmodelled_words.hpp"
#include "sim/wired_pins.hpp"

namespace pinwork::sim {

class Rp1Block final : public RegisterBlock, public WiredPins {
 public:
  Rp1Block();

  void on_store(uint32_t index, uint32_t value) override;
  // Counts the library's loads of each bank's SYNC_IN.
  void on_load(uint32_t index) override;
  bool mappable() const override;

  bool level(unsigned gpio) override;
  Direction direction(unsigned gpio) override;
  // The pin controller driver makes a pin a GPIO (pad IE 1, OD 0; FUNCSEL SYS_RIO without
  // overrides) and sets its direction through OE.
  void make_input(unsigned gpio) override;
  void make_output(unsigned gpio) override;
  void drive(unsigned gpio, bool level) override;
  void set_bias(unsigned gpio, uint32_t pull) override;
  // Raspberry Pi's kernels keep a released line as it was: an output stays driven.
  void free_line(unsigned) override {}
  uint32_t function(unsigned gpio) override;
  uint32_t pull(unsigned gpio) override;
  uint64_t level_reads(unsigned gpio) const override;

  Rp1Words registers(unsigned gpio);

 private:
  uint32_t word(uint32_t index) const;
  // A store's effect, the pins settled after it.
  void store(uint32_t index, uint32_t value);
  // The direction of a pin, with the lock held.
  Direction direction_of(unsigned gpio) const;
  // Puts a register's value into its word and the words of its three aliases, which
  // read as the register.
  void put(uint32_t index, uint32_t value);
  // The register a store lands on (nullptr: a read-only or unnamed word); writable: false
  // for the read-only words the chip names.
  uint32_t* register_of(uint32_t byte_offset, bool& named);
  void set_ctrl(unsigned gpio, uint32_t value);
  void make_gpio(unsigned gpio);
  void set_bit(uint32_t* bank_word, unsigned gpio, bool set);
  // Recomputes every pin from CTRL, RIO, its pad, outside drive, wires and pulls;
  // records and reports level changes and rewrites STATUS, SYNC_IN and PCIE_INTS.
  // Listeners hear only of the changes RP1 raises interrupts for: SYS_RIO pins with their
  // input enabled.
  void settle() override;
  uint32_t status(unsigned gpio, bool level) const;
  void put_all_registers();

  uint32_t ctrl_[kPins];
  uint32_t pads_[kPins];
  uint32_t voltage_[rp1::kBanks] = {};
  uint32_t out_[rp1::kBanks] = {};
  uint32_t oe_[rp1::kBanks] = {};
  uint32_t inte_[rp1::kBanks] = {};
  uint32_t latched_[kPins] = {};  // STATUS's latched edge bits
  uint32_t status_[kPins] = {};   // the STATUS words in the page
  uint64_t levels_ = 0;           // the levels at the pins
  UnmodelledWords unmodelled_{"RP1"};
  std::atomic<uint64_t> level_reads_[rp1::kBanks] = {};
};

}  // namespace pinwork::sim
