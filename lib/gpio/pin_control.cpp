#include <pinwork/pinwork.hpp>

#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/pins.hpp"
#include "gpio/register_locks.hpp"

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

std::string gpio_text(int32_t gpio) { return UNum2Str(static_cast<uint32_t>(gpio)); }

// Clears the pin's field, then ORs in field_bits: the pin passes through input for a
// moment, as a read-modify-write of GPFSEL one step at a time does.
void set_function(int32_t gpio, uint32_t field_bits) {
  uint32_t index, mask;
  gpio_reg_index(gpio::GPFSEL0, gpio, index, mask);
  gpio_reg_write(index, ~gpio_fsel_mask(gpio, 0), true, true);
  if (field_bits != 0) gpio_reg_write(index, field_bits, false, true);
}

int32_t pwm_function_code(int32_t gpio) {
  switch (gpio) {
    case 12:
    case 13:
    case 40:
    case 41:
    case 45: return 4;  // ALT0
    case 18:
    case 19: return 2;  // ALT5
    case 52:
    case 53: return 5;  // ALT1
    default: return -1;
  }
}

}  // namespace

uint8_t gpio_get_FSEL(int32_t gpio) {
  if (gpio < 0 || gpio >= gpio::kGpioCount) return 0;
  uint32_t index, mask;
  gpio_reg_index(gpio::GPFSEL0, gpio, index, mask);
  return static_cast<uint8_t>(((gpio_reg_read(index) & mask) >> (3 * (gpio % 10))) & 7);
}

void gpio_set_INPUT(int32_t gpio) {
  if (!valid_pin("gpio_set_INPUT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_INPUT: GPIO" + gpio_text(gpio));
  set_function(gpio, 0);
}

void gpio_set_OUTPUT(int32_t gpio) {
  if (!valid_pin("gpio_set_OUTPUT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_OUTPUT: GPIO" + gpio_text(gpio));
  set_function(gpio, gpio_fsel_mask(gpio, 1));
}

void gpio_set_ALT(int32_t gpio, int32_t code) {
  if (!valid_pin("gpio_set_ALT", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_ALT: GPIO" + gpio_text(gpio) + " AltFunc:" + Num2Str(code));
  set_function(gpio, gpio_fsel_mask(gpio, static_cast<uint32_t>(code)));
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
      if (int32_t code = pwm_function_code(gpio); code >= 0)
        gpio_set_ALT(gpio, code);
      else
        LOG_Line(Log_ERROR, prefix + " cannot be set to PWM");
      break;
    default: LOG_Line(Log_ERROR, prefix + " mode not defined");
  }
}

void gpio_write_pin(int32_t gpio, bool level) {
  if (!valid_pin("gpio_write_pin", gpio)) return;
  uint32_t index, mask;
  gpio_reg_index(level ? gpio::GPSET0 : gpio::GPCLR0, gpio, index, mask);
  gpio_reg_write(index, mask, false, false);
}

bool gpio_read_pin(int32_t gpio) {
  if (!valid_pin("gpio_read_pin", gpio)) return false;
  uint32_t index, mask;
  gpio_reg_index(gpio::GPLEV0, gpio, index, mask);
  return (gpio_reg_read(index) & mask) != 0;
}

void gpio_set_regbit(uint32_t first_index, int32_t gpio, bool set, bool modify) {
  if (!valid_pin("gpio_set_regbit", gpio)) return;
  uint32_t index, mask;
  gpio_reg_index(first_index, gpio, index, mask);
  gpio_reg_write(index, set ? mask : ~mask, !set, modify);
}

void gpio_set_PULLUPORDOWN(int32_t gpio, bool enable, bool up) {
  if (!valid_pin("gpio_set_PULLUPORDOWN", gpio)) return;
  LOG_Line(LOG_DEBUG, "gpio_set_PULLUPORDOWN: GPIO" + gpio_text(gpio) + " " + Bool2Str(enable) +
                          " " + Bool2Str(up));
  if (core::board_soc() == core::Soc::bcm2711) {
    // BCM2711 has no GPPUD sequence: two bits per pin, 01 up, 10 down, take at once.
    const uint32_t index = gpio::GPIO_PUP_PDN_CNTRL_REG0 + static_cast<uint32_t>(gpio) / 16;
    const uint32_t shift = 2 * (static_cast<uint32_t>(gpio) % 16);
    const uint32_t field = enable ? (up ? 1u : 2u) : 0u;
    gpio::gpio_reg_update(index, 3u << shift, field << shift);
    return;
  }
  uint32_t index, mask;
  gpio_reg_index(gpio::GPPUDCLK0, gpio, index, mask);
  // The pad latches the control value while its clock line is asserted; each step
  // needs its settling time before the next. GPPUD serves every pin, so another
  // thread's sequence must not run in between.
  std::lock_guard lock(gpio::pull_sequence_lock());
  gpio_reg_write(gpio::GPPUD, enable ? (up ? 2 : 1) : 0, false, false);
  wait_milliseconds(1);
  gpio_reg_write(index, mask, false, false);
  wait_milliseconds(1);
  gpio_reg_write(gpio::GPPUD, 0, false, false);
  wait_milliseconds(1);
  gpio_reg_write(index, 0, false, false);
  wait_milliseconds(1);
}

void gpio_set_PULLUP(int32_t gpio, bool enable) { gpio_set_PULLUPORDOWN(gpio, enable, true); }

void gpio_set_PULLDOWN(int32_t gpio, bool enable) { gpio_set_PULLUPORDOWN(gpio, enable, false); }

void gpio_set_edge_rising(int32_t gpio, bool enable) {
  if (!valid_pin("gpio_set_edge_rising", gpio)) return;
  LOG_Line(LOG_DEBUG,
           "gpio_set_edge_rising: GPIO" + gpio_text(gpio) + " enable: " + Bool2Str(enable));
  gpio_set_regbit(gpio::GPREN0, gpio, enable, true);
}

void gpio_set_edge_falling(int32_t gpio, bool enable) {
  if (!valid_pin("gpio_set_edge_falling", gpio)) return;
  LOG_Line(LOG_DEBUG,
           "gpio_set_edge_falling: GPIO" + gpio_text(gpio) + " enable: " + Bool2Str(enable));
  gpio_set_regbit(gpio::GPFEN0, gpio, enable, true);
}

void hdrpin_write(int32_t hdrpin, bool level) {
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
