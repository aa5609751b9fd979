/*
 * Fills GPIO_struct_t descriptors with a pin's precomputed word indexes and bit mask, applies
 * their flags and direction to the hardware in GPIO_Setup, and switches outputs in GPIO_Switch
 * with one store to the set or clear word. GPIO_SetStruct must run first: it alone sets initok,
 * and GPIO_Setup and GPIO_Switch refuse a descriptor without it. With ReversePOLARITY the set and
 * clear words are swapped when the descriptor is filled, so switching never branches on polarity.
 * Descriptors flagged Simulation print their switches instead of touching registers.
 */
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "base/regs.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/pwm_threads.hpp"

namespace pinwork {

namespace {

// Tests the flag's bit in the set: with flag 3, flags 0b1000 gives true and 0b0100 false.
constexpr bool has(s_port_flags flags, t_port_flags flag) { return (flags >> flag) & 1; }
constexpr s_port_flags bit(t_port_flags flag) { return s_port_flags{1} << flag; }

// The rare outcomes of GPIO_Switch live out of line, so the switch itself stays a few
// instructions without a stack frame.
[[gnu::cold, gnu::noinline]] void switch_not_registered(const GPIO_struct_t& s) {
  LOG_Line(Log_ERROR, "GPIO_Switch HDRPin:" + Num2Str(s.HWPin) + " not registered");
}

[[gnu::cold, gnu::noinline]] void switch_simulated(const GPIO_struct_t& s, bool on) {
  base::print_line(s.description + " Switch(nr" + Num2Str(s.nr) + "/GPIO#" + Num2Str(s.gpio) +
                   "/HWPin#" + Num2Str(s.HWPin) + "): " + Bool2Str(on));
}

[[gnu::cold, gnu::noinline]] void switch_unmapped(const GPIO_struct_t& s) {
  LOG_Line(Log_ERROR, "GPIO_Switch: GPIO area not mapped, GPIO" + Num2Str(s.gpio));
}

}  // namespace

void GPIO_SetStruct(GPIO_struct_t& gpio_struct, t_port_dir mode, int32_t nr, int32_t gpio,
                    const std::string& description, s_port_flags flags) {
  GPIO_struct_t& s = gpio_struct;
  // A running PWM thread of this descriptor ends before its fields change meaning.
  gpio::stop_pwm_thread(s);
  s.gpio = gpio;
  s.HWPin = gpio_to_hdrpin(gpio);
  s.nr = nr;
  // The description is cut to its first 25 characters.
  s.description = description.substr(0, 25);
  s.portflags = flags;
  s.idxofs_1Bit = s.idxofs_3Bit = 0;
  s.mask_1Bit = s.mask_3Bit = 0;
  s.regget = s.regset = s.regclr = gpio::GPLEV0;
  s.State = false;
  s.rev_polarity = has(flags, ReversePOLARITY) ? 1 : 0;
  // A pin without a hardware PWM channel asked for PWMHW gets software PWM instead.
  s.Port_Dir = (mode == PWMHW && !gpio::pin_chip().pwm().has_channel(gpio)) ? PWMSW : mode;
  // Only the SoC's own GPIO numbers: larger ones would wrap onto another pin's bits.
  s.initok = gpio >= 0 && gpio < kGpioCount;
  if (s.initok) {
    // The first pin's words tell the pin's word offset within its register family.
    const gpio::PinWords& words = gpio::pin_words(gpio);
    const gpio::PinWords& first = gpio::pin_words(0);
    // Offsets are relative to pin 0's words: on the BCM block GPIO 23's function word is GPFSEL0 +
    // 2, so idxofs_3Bit is 2; GPIO 35's set word is GPSET0 + 1, so idxofs_1Bit is 1.
    s.idxofs_3Bit = static_cast<int32_t>(words.function_word - first.function_word);
    s.mask_3Bit = words.function_mask;
    s.idxofs_1Bit = static_cast<int32_t>(words.set - first.set);
    s.mask_1Bit = words.mask;
    s.regget = words.level;
    s.regset = s.rev_polarity ? words.clear : words.set;
    s.regclr = s.rev_polarity ? words.set : words.clear;
  }
  pwm_DefaultStruct(s);
}

void GPIO_DefaultStruct(GPIO_struct_t& gpio_struct) {
  // gpio -1 leaves initok false, so this default is refused by GPIO_Setup and GPIO_Switch until it
  // is set again.
  GPIO_SetStruct(gpio_struct, INPUT, 0, -1, "", bit(Simulation));
}

bool GPIO_Setup(GPIO_struct_t& gpio_struct) {
  GPIO_struct_t& s = gpio_struct;
  if (!s.initok) {
    LOG_Line(Log_ERROR, "GPIO_Setup: GPIO_struct is not initialized");
  } else if (s.gpio < 0) {
    s.gpio = -1;
    s.initok = false;
    LOG_Line(Log_ERROR,
             "GPIO_Reg for HDRPin: " + Num2Str(s.HWPin) + " can not be mapped to GPIO num");
  } else if (!has(s.portflags, Simulation)) {
    // Both pulls asked for cancel each other: neither is applied.
    if (has(s.portflags, PullUP) && has(s.portflags, PullDOWN))
      s.portflags &= ~(bit(PullUP) | bit(PullDOWN));
    // Edge detection is kept only for inputs.
    if (s.Port_Dir != INPUT) s.portflags &= ~(bit(RisingEDGE) | bit(FallingEDGE));
    s.rev_polarity = has(s.portflags, ReversePOLARITY) ? 1 : 0;
    if (has(s.portflags, RisingEDGE)) gpio_set_edge_rising(s.gpio, true);
    if (has(s.portflags, FallingEDGE)) gpio_set_edge_falling(s.gpio, true);
    if (has(s.portflags, PullUP)) gpio_set_PULLUP(s.gpio, true);
    if (has(s.portflags, PullDOWN)) gpio_set_PULLDOWN(s.gpio, true);
    switch (s.Port_Dir) {
      case INPUT: gpio_set_PINMODE(s.gpio, INPUT); break;
      case OUTPUT:
        gpio_set_PINMODE(s.gpio, OUTPUT);
        GPIO_Switch(s, s.State);
        break;
      case PWMHW:
      // The PWM setup's outcome becomes the descriptor's initok.
      case PWMSW: s.initok = pwm_Setup(s); break;
      default: LOG_Line(Log_ERROR, "GPIO_Setup: unknown PortDir " + Num2Str(s.Port_Dir));
    }
  }
  return s.initok;
}

void GPIO_Switch(GPIO_struct_t& gpio_struct, bool on) {
  GPIO_struct_t& s = gpio_struct;
  if (!s.initok) [[unlikely]] {
    switch_not_registered(s);
    return;
  }
  // Registers are touched only on a change; when the area is unmapped the return skips the State
  // update, so a later switch tries the store again.
  if (on != s.State) {
    volatile uint32_t* map = gpio::gpio_area();
    if (has(s.portflags, Simulation)) [[unlikely]] {
      switch_simulated(s, on);
    } else if (map) [[likely]] {
      // regset and regclr are already swapped for reversed polarity, so on always means the active
      // level.
      reg_store(map + (on ? s.regset : s.regclr), s.mask_1Bit);
    } else {
      switch_unmapped(s);
      return;
    }
  }
  s.State = on;
}

}  // namespace pinwork
