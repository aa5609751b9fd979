/*
 * Wraps the pin chip and the GPIO register helpers in the library's pin functions. Each first
 * checks the GPIO range and logs out-of-range numbers through valid_pin. It then either asks
 * pin_chip() for function, pull and PWM routing, or reads and writes the pin's register words
 * directly. Header-pin calls map to a GPIO first and do nothing for pins without one. Edge
 * detection reaches the registers only on chips that report register edge detect.
 */
#include <pinwork/pinwork.hpp>

#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/pins.hpp"

namespace pinwork {

namespace gpio {

bool valid_pin(const char* op, int32_t gpio) {
  if (gpio >= 0 && gpio < kGpioCount) return true;
  LOG_Line(Log_ERROR, std::string(op) + ": invalid GPIO " + Num2Str(gpio));
  return false;
}

}  // namespace gpio

namespace {

using gpio::valid_pin;

// Only called after a range check, so the cast never sees a negative number.
std::string gpio_text(int32_t gpio) { return UNum2Str(static_cast<uint32_t>(gpio)); }

// The register edge detect of the BCM block; RP1's would fight the kernel's.
void set_edge_detect(const char* op, uint32_t first_index, int32_t gpio, bool enable) {
  if (!valid_pin(op, gpio)) return;
  const std::string line = std::string(op) + ": GPIO" + gpio_text(gpio);
  // Returns after logging, so on RP1 enabling or disabling an edge changes no register.
  if (!gpio::pin_chip().has_edge_detect()) {
    LOG_Line(LOG_DEBUG, line +
                            " has no register edge detect on RP1; edges come through "
                            "the kernel (gpio_set_int)");
    return;
  }
  LOG_Line(LOG_DEBUG, line + " enable: " + Bool2Str(enable));
  gpio_set_regbit(first_index, gpio, enable, true);
}

}  // namespace

uint8_t gpio_get_FSEL(int32_t gpio) {
  // Out of range gives 0 without a log line, which gpio_mode_text shows as an input.
  if (gpio < 0 || gpio >= kGpioCount) return 0;
  return gpio::pin_chip().function(gpio);
}

void gpio_set_INPUT(int32_t gpio) {
  if (!valid_pin("gpio_set_INPUT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_INPUT: GPIO" + gpio_text(gpio));
  gpio::pin_chip().set_function(gpio, 0);
}

void gpio_set_OUTPUT(int32_t gpio) {
  if (!valid_pin("gpio_set_OUTPUT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_OUTPUT: GPIO" + gpio_text(gpio));
  gpio::pin_chip().set_function(gpio, 1);
}

void gpio_set_ALT(int32_t gpio, int32_t code) {
  if (!valid_pin("gpio_set_ALT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_ALT: GPIO" + gpio_text(gpio) + " AltFunc:" + Num2Str(code));
  // Code 0 selects ALT3, as the function-select field takes it.
  gpio::pin_chip().set_function(gpio, code == 0 ? 7u : static_cast<uint32_t>(code));
}

void gpio_set_PINMODE(int32_t gpio, int32_t mode) {
  if (!valid_pin("gpio_set_PINMODE", gpio)) return;
  const std::string prefix =
      "gpio_set_PINMODE: GPIO" + gpio_text(gpio) + " portfkt:" + Num2Str(mode);
  switch (mode) {
    case INPUT: gpio_set_INPUT(gpio); break;
    case OUTPUT: gpio_set_OUTPUT(gpio); break;
    case ALT5:
    case ALT4:
    case ALT0:
    case ALT1:
    case ALT2:
    case ALT3: gpio_set_ALT(gpio, mode); break;
    case PWMHW:
      // pwm_function yields the function code that routes the chip's PWM to this pin, or a
      // negative number where no channel reaches it.
      if (int32_t code = gpio::pin_chip().pwm_function(gpio); code >= 0)
        gpio_set_ALT(gpio, code);
      else
        LOG_Line(Log_ERROR, prefix + " cannot be set to PWM");
      break;
    default: LOG_Line(Log_ERROR, prefix + " mode not defined");
  }
}

void gpio_write_pin(int32_t gpio, bool level) {
  if (!valid_pin("gpio_write_pin", gpio)) return;
  const gpio::PinWords& words = gpio::pin_words(gpio);
  // Levels go through separate set and clear words, and the write carries only this pin's mask
  // bit.
  gpio_reg_write(level ? words.set : words.clear, words.mask, false, false);
}

bool gpio_read_pin(int32_t gpio) {
  if (!valid_pin("gpio_read_pin", gpio)) return false;
  const gpio::PinWords& words = gpio::pin_words(gpio);
  // Any set bit under the mask reads as high; an invalid GPIO reads as low.
  return (gpio_reg_read(words.level) & words.mask) != 0;
}

void gpio_set_regbit(uint32_t first_index, int32_t gpio, bool set, bool modify) {
  if (!valid_pin("gpio_set_regbit", gpio)) return;
  uint32_t index, mask;
  // gpio_reg_index turns the first word index of a register group and the GPIO into the word
  // holding that pin and its bit mask.
  gpio_reg_index(first_index, gpio, index, mask);
  gpio_reg_write(index, set ? mask : ~mask, !set, modify);
}

void gpio_set_PULLUPORDOWN(int32_t gpio, bool enable, bool up) {
  if (!valid_pin("gpio_set_PULLUPORDOWN", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_PULLUPORDOWN: GPIO" + gpio_text(gpio) + " " + Bool2Str(enable) +
                          " " + Bool2Str(up));
  gpio::pin_chip().set_pull(gpio, enable, up);
}

t_pull gpio_get_PULL(int32_t gpio) {
  // Out of range reports PULL_UNKNOWN rather than logging.
  if (gpio < 0 || gpio >= kGpioCount) return PULL_UNKNOWN;
  return gpio::pin_chip().pull(gpio);
}

bool gpio_pull_readable() { return gpio::pin_chip().pull_readable(); }

void gpio_set_PULLUP(int32_t gpio, bool enable) { gpio_set_PULLUPORDOWN(gpio, enable, true); }

void gpio_set_PULLDOWN(int32_t gpio, bool enable) { gpio_set_PULLUPORDOWN(gpio, enable, false); }

void gpio_set_edge_rising(int32_t gpio, bool enable) {
  set_edge_detect("gpio_set_edge_rising", gpio::GPREN0, gpio, enable);
}

void gpio_set_edge_falling(int32_t gpio, bool enable) {
  set_edge_detect("gpio_set_edge_falling", gpio::GPFEN0, gpio, enable);
}

void hdrpin_write(int32_t hdrpin, bool level) {
  // Header pins without a usable GPIO map to a negative code, so supply, ground and bus-signal
  // pins are skipped silently.
  if (int32_t gpio = hdrpin_to_gpio(hdrpin); gpio >= 0) gpio_write_pin(gpio, level);
}

bool hdrpin_read(int32_t hdrpin) {
  int32_t gpio = hdrpin_to_gpio(hdrpin);
  return gpio >= 0 && gpio_read_pin(gpio);
}

void LED_Status(bool level) {
  // Boards whose LED hangs on the firmware's expander have none the registers reach.
  if (rpi_status_led() >= 0) gpio_write_pin(rpi_status_led(), level);
}

}  // namespace pinwork
