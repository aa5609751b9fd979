#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// The library numbers the GPIOs 0 to kGpioCount - 1 on every pin chip it drives and
// refuses other numbers.
inline constexpr int32_t kGpioCount = 54;

// Pin mode. The ordinals 0 to 7 are the GPFSEL function-select codes.
enum t_port_dir : int32_t {
  INPUT = 0,
  OUTPUT,
  ALT5,
  ALT4,
  ALT0,
  ALT1,
  ALT2,
  ALT3,
  PWMHW,
  PWMSW,
  control
};

// Pin flags: bit numbers of an s_port_flags set.
enum t_port_flags { Simulation = 0, PullUP, PullDOWN, RisingEDGE, FallingEDGE, ReversePOLARITY };

// A set of t_port_flags, bit n for flag n: (1u << PullUP) | (1u << ReversePOLARITY).
using s_port_flags = uint32_t;

// PWM settings of a pin descriptor.
struct PWM_struct_t {
  uint8_t pwm_mode = 0;
  uint32_t pwm_dutycycle_us = 0;
  uint32_t pwm_period_us = 0;
  uint32_t pwm_dutyrange = 0;
  uint32_t value = 0;
  double pwm_freq = 0.0;
};

// Pin descriptor: filled by GPIO_SetStruct, programmed by GPIO_Setup, switched by
// GPIO_Switch. A software PWM thread shares pwm_stop, pwm_dutycycle_us and
// pwm_period_us with its caller; the library reads and writes those fields atomically.
struct GPIO_struct_t {
  std::string description;
  int32_t gpio = -1;
  int32_t HWPin = -99;
  int32_t idxofs_1Bit = 0;
  int32_t idxofs_3Bit = 0;
  int32_t nr = 0;
  uint32_t regget = 13;
  uint32_t regset = 13;
  uint32_t regclr = 13;
  uint32_t mask_3Bit = 0;
  uint32_t mask_1Bit = 0;
  uint8_t rev_polarity = 0;
  bool initok = false;
  bool pwm_stop = true;
  bool State = false;
  t_port_dir Port_Dir = INPUT;
  PWM_struct_t PWM;
  s_port_flags portflags = 0;
};
using GPIO_ptr = GPIO_struct_t*;

// ---- Register areas: GPIO, PWM and the clock manager, one page each from /dev/mem ----
//
// Threads: every read-modify-write of a shared word (function select, event-detect
// enables, pulls, PWMCTL and the PWM clock) is serialised inside this process, so threads
// configuring different pins of one word lose nothing. Pin writes are single GPSET/GPCLR
// stores and take no lock. Nothing is serialised across processes: another program, or a
// kernel driver, writing the same words can still overwrite a change made here.

/// Maps the three register pages: 0 success, -1 not mapped (not ARM, no /dev/mem), -2 a
/// mapping failed. A failure leaves nothing mapped and /dev/mem closed. Once mapped, a
/// further call keeps the mapping and answers 0.
PINWORK_API int32_t rpi_mmap_init();
/// Unmaps the register pages and closes /dev/mem.
PINWORK_API void rpi_mmap_close();

/// True when the GPIO area is mapped and idx is at most 41; logs the refusal otherwise.
PINWORK_API bool valid_gpio_regidx(uint32_t idx);
/// True when the PWM area is mapped and idx is at most 9; logs the refusal otherwise.
PINWORK_API bool valid_pwm_regidx(uint32_t idx);
/// True when the clock area is mapped and idx is at most 41; logs the refusal otherwise.
PINWORK_API bool valid_clk_regidx(uint32_t idx);
/// The GPIO word idx, 0 when refused.
PINWORK_API uint32_t gpio_reg_read(uint32_t idx);
/// Stores value, or value AND (and_mask) / OR the current word when modify is true.
PINWORK_API void gpio_reg_write(uint32_t idx, uint32_t value, bool and_mask, bool modify);
/// The PWM word idx, 0 when refused.
PINWORK_API uint32_t pwm_reg_read(uint32_t idx);
/// Stores value into the PWM word idx when accepted; always 0.
PINWORK_API uint32_t pwm_reg_write(uint32_t idx, uint32_t value);
/// The clock-manager word idx, 0 when refused.
PINWORK_API uint32_t clk_reg_read(uint32_t idx);
/// Stores value into the clock-manager word idx when accepted; always 0.
PINWORK_API uint32_t clk_reg_write(uint32_t idx, uint32_t value);

/// Word offset and mask of gpio in a register family: family 0 is the 3-bit GPFSEL
/// layout, any other the 1-bit layout of two words.
PINWORK_API void gpio_reg_locate(uint32_t family, int32_t gpio, uint32_t& offset, uint32_t& mask);
/// Index (first_index + offset) and mask of gpio in the family starting at first_index.
PINWORK_API void gpio_reg_index(uint32_t first_index, int32_t gpio, uint32_t& index,
                                uint32_t& mask);
/// The function-select field of gpio holding code; code 0 gives the full field (7).
PINWORK_API uint32_t gpio_fsel_mask(int32_t gpio, uint32_t code);

// ---- Connector and pin-function tables ----

/// GPIO (or pin code) behind a header pin of a connector revision; -100 when out of range.
PINWORK_API int32_t hdrpin_to_gpio_rev(int32_t hdrpin, uint8_t revision);
/// hdrpin_to_gpio_rev with this board's connector revision.
PINWORK_API int32_t hdrpin_to_gpio(int32_t hdrpin);
/// The lowest header pin carrying gpio (bus pins included); -99 when none.
PINWORK_API int32_t gpio_to_hdrpin_rev(int32_t gpio, uint8_t revision);
/// gpio_to_hdrpin_rev with this board's connector revision.
PINWORK_API int32_t gpio_to_hdrpin(int32_t gpio);
/// Name of alternate function alt of gpio; default_text when it has none.
PINWORK_API std::string gpio_alt_name(int32_t gpio, uint8_t alt, const std::string& default_text);
/// ALT number of a function-select code (codes 0 and 1 give themselves). Where RP1 drives
/// the pins, FSEL_RP1_A6 to FSEL_RP1_A8 give 6 to 8; elsewhere only the low three bits count.
PINWORK_API uint8_t gpio_fsel_to_alt(uint8_t code);
/// "IN ", "OUT" or "An " for a function-select code ("-- " for FSEL_RP1_NONE where RP1
/// drives the pins); with_name gives the function's name.
PINWORK_API std::string gpio_mode_text(int32_t gpio, uint8_t code, bool with_name);

// ---- Pin control by GPIO number (0 to 53; other numbers are refused with a message) ----

/// gpio_get_FSEL's codes for the functions of the Pi 5 family's RP1 I/O chip that have no
/// GPFSEL code: a6 (the processor's RIO), a7 (PIO), a8, and no function selected. RP1's a0
/// to a4 report the codes of ALT0 to ALT4, its a5 (plain GPIO) input or output.
enum t_fsel_rp1 : uint8_t {
  FSEL_RP1_A6 = 8,
  FSEL_RP1_A7 = 9,
  FSEL_RP1_A8 = 10,
  FSEL_RP1_NONE = 11
};

/// The pin's current function-select code; 0 for numbers outside 0 to 53.
PINWORK_API uint8_t gpio_get_FSEL(int32_t gpio);
/// Makes the pin an input.
PINWORK_API void gpio_set_INPUT(int32_t gpio);
/// Makes the pin an output.
PINWORK_API void gpio_set_OUTPUT(int32_t gpio);
/// Sets a function-select code (code 0 selects ALT3).
PINWORK_API void gpio_set_ALT(int32_t gpio, int32_t code);
/// Sets a pin mode: INPUT, OUTPUT, ALT5 to ALT3, or PWMHW on a pin that has PWM.
PINWORK_API void gpio_set_PINMODE(int32_t gpio, int32_t mode);
/// Drives the pin through GPSET (level true) or GPCLR.
PINWORK_API void gpio_write_pin(int32_t gpio, bool level);
/// The pin's level from GPLEV.
PINWORK_API bool gpio_read_pin(int32_t gpio);
/// Stores the pin's bit (set) or its complement into the family word at first_index;
/// with modify the store ORs (set) or ANDs into the current word.
PINWORK_API void gpio_set_regbit(uint32_t first_index, int32_t gpio, bool set, bool modify);
/// Programs the pull resistor: off (enable false), up or down.
PINWORK_API void gpio_set_PULLUPORDOWN(int32_t gpio, bool enable, bool up);
/// A pull resistor's state as gpio_get_PULL reports it.
enum t_pull : uint8_t { PULL_OFF, PULL_UP, PULL_DOWN, PULL_UNKNOWN };
/// The pin's pull. The BCM2711 and RP1 read it back from their pad registers. The
/// BCM2835/6/7 latch it in the pad where no register shows it: there it is the pull this
/// process last set since the start, PULL_UNKNOWN before that. PULL_UNKNOWN too for a
/// number outside 0 to 53.
PINWORK_API t_pull gpio_get_PULL(int32_t gpio);
/// True where gpio_get_PULL reads the registers, false where it remembers.
PINWORK_API bool gpio_pull_readable();
/// Switches the pull-up on or the pull off.
PINWORK_API void gpio_set_PULLUP(int32_t gpio, bool enable);
/// Switches the pull-down on or the pull off.
PINWORK_API void gpio_set_PULLDOWN(int32_t gpio, bool enable);
/// Enables or disables rising-edge detection. RP1 (the Pi 5 family) has no edge detection
/// the kernel would not fight over: there both calls only log at debug level, and edges
/// come through gpio_set_int.
PINWORK_API void gpio_set_edge_rising(int32_t gpio, bool enable);
/// Enables or disables falling-edge detection.
PINWORK_API void gpio_set_edge_falling(int32_t gpio, bool enable);
/// Drives the GPIO behind a header pin; bus and supply pins are left alone.
PINWORK_API void hdrpin_write(int32_t hdrpin, bool level);
/// Level of the GPIO behind a header pin; false for bus and supply pins.
PINWORK_API bool hdrpin_read(int32_t hdrpin);
/// Drives the board's status LED.
PINWORK_API void LED_Status(bool level);

// ---- Pin descriptor ----

/// Fills a descriptor (no hardware access); initok tells whether gpio is 0 to 53.
PINWORK_API void GPIO_SetStruct(GPIO_struct_t& gpio_struct, t_port_dir mode, int32_t nr,
                                int32_t gpio, const std::string& description, s_port_flags flags);
/// Fills an unusable, simulated descriptor.
PINWORK_API void GPIO_DefaultStruct(GPIO_struct_t& gpio_struct);
/// Programs flags and mode into the hardware; answers initok.
PINWORK_API bool GPIO_Setup(GPIO_struct_t& gpio_struct);
/// Switches the pin on or off (reverse polarity applied) when the state changes.
PINWORK_API void GPIO_Switch(GPIO_struct_t& gpio_struct, bool on);

}  // namespace pinwork
