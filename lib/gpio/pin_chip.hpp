#pragma once

// The chip that drives the header's GPIOs, chosen once at start: the BCM283x GPIO block of
// the Pi 1 to 4, or the RP1 I/O chip of the Pi 5 family. The pin operations call through it;
// the hot paths (pin writes and reads, GPIO_Switch, the toggle test, encoder sampling) only
// use the per-pin word table, so they stay a load, a mask and a store on either chip.

#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>

#include "gpio/pwm_chip.hpp"

namespace pinwork::gpio {

// Where one GPIO's bit sits in the mapped GPIO area: the word indexes that set, clear and
// read its level, and its bit in them. The function word is the pin's GPFSEL word on the
// BCM block and its CTRL word on RP1.
struct PinWords {
  uint32_t set = 0;
  uint32_t clear = 0;
  uint32_t level = 0;
  uint32_t mask = 0;
  uint32_t function_word = 0;
  uint32_t function_mask = 0;
};

class PinChip {
 public:
  virtual ~PinChip() = default;
  // gpio_get_FSEL's code: 0 input, 1 output, the GPFSEL codes of ALT0 to ALT5, and on RP1
  // FSEL_RP1_A6 to FSEL_RP1_A8 and FSEL_RP1_NONE.
  virtual uint8_t function(int32_t gpio) const = 0;
  // Makes the pin an input (0), an output (1) or selects an alternate function by its code;
  // false (after a line) for a code the chip has no function for.
  virtual bool set_function(int32_t gpio, uint32_t code) const = 0;
  virtual void set_pull(int32_t gpio, bool enable, bool up) const = 0;
  // gpio_get_PULL's answer, and whether it comes from the registers.
  virtual t_pull pull(int32_t gpio) const = 0;
  virtual bool pull_readable() const = 0;
  // False where edges come only through the kernel.
  virtual bool has_edge_detect() const = 0;
  // The function code that routes a hardware PWM channel to gpio, -1 for none.
  virtual int32_t pwm_function(int32_t gpio) const = 0;
  // The name of alternate function alt of gpio, "" for none.
  virtual const char* alt_name(int32_t gpio, uint8_t alt) const = 0;
  // The last word index of the mapped GPIO area.
  virtual uint32_t last_index() const = 0;
  // The name of GPIO word idx, and whether it holds the functions of ten pins (GPFSEL).
  virtual std::string register_name(uint32_t idx) const = 0;
  virtual bool is_function_select_word(uint32_t idx) const = 0;
  // The register dump of GPIO_show_regs.
  virtual void show_registers() const = 0;
  // The hardware PWM block that goes with the chip.
  virtual const PwmChip& pwm() const = 0;
};

const PinChip& pin_chip();
// The word table entry of a GPIO 0 to 53 (callers validate the number).
const PinWords& pin_words(int32_t gpio);
// Chooses the chip of the identified board; the start calls it before mapping.
void select_pin_chip();
// True while the RP1 chip drives the pins.
bool pins_on_rp1();

const PinChip& bcm_pin_chip();
// Forgets the pulls the BCM2835/6/7 chip remembers; the start calls it.
void forget_bcm_pulls();
const PinChip& rp1_pin_chip();

}  // namespace pinwork::gpio
