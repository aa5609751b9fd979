#pragma once

// The hardware PWM block of the chip that drives the pins: the BCM283x PWM with its
// clock manager, or RP1's PWM0 on a fixed clock the kernel starts. pwm.cpp validates the
// descriptor and calls through here for the registers.

#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::gpio {

class PwmChip {
 public:
  virtual ~PwmChip() = default;
  // True for a GPIO a hardware PWM channel can drive.
  virtual bool has_channel(int32_t gpio) const = 0;
  // False when the block can be programmed; true, with op's line, when it cannot.
  virtual bool refused(const char* op, int32_t gpio) const = 0;
  // Routes the channel to the pin, programs range, mode and value and enables it.
  virtual void start(GPIO_struct_t& pin) const = 0;
  virtual void write_value(const GPIO_struct_t& pin, uint32_t value) const = 0;
  // Sets the counter clock for pwm_freq.
  virtual void set_clock(const GPIO_struct_t& pin) const = 0;
  // The oscillator the counter clock divides, and the divisors a new frequency of gpio's
  // channel may choose from; true when they are narrowed to the one another running
  // channel uses.
  virtual double oscillator_hz() const = 0;
  virtual bool divisors(int32_t gpio, uint32_t& first, uint32_t& last) const = 0;
  // The last word index of the PWM area and a word's name.
  virtual uint32_t last_index() const = 0;
  virtual std::string register_name(uint32_t idx) const = 0;
  // The physical page the PWM area is mapped from, for the dump's head line.
  virtual uint32_t physical_page() const = 0;
  virtual void show_clock_registers() const = 0;
};

const PwmChip& bcm_pwm_chip();
const PwmChip& rp1_pwm_chip();

}  // namespace pinwork::gpio
