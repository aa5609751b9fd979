/*
 * Board checks that commands make before they drive pins. These cover whether the register areas
 * are mapped, which GPIO carries the status LED, which GPIOs reach a hardware PWM channel, and
 * which GPIO lies behind a header pin. The LED and header lookups print a one-line error to
 * standard error and return -1 when they cannot answer.
 */
#include "hardware.hpp"

#include <iostream>
#include <pinwork/pinwork.hpp>
#include <string>
#include <vector>

namespace pinwork::cli {

namespace {

// Words for the negative codes below -92 that hdrpin_to_gpio can give; any other code reads as not
// connected.
std::string pin_code_name(int32_t code) {
  switch (code) {
    case -93: return "the ID SD pin";
    case -94: return "the ID SC pin";
    case -96: return "ground";
    case -97: return "3.3V";
    case -98: return "5V";
    default: return "not connected to a GPIO";
  }
}

}  // namespace

// Register index 0 serves as the probe for the mapping.
bool registers_mapped() { return valid_gpio_regidx(0); }

int32_t status_led_gpio(const char* command) {
  const int32_t led = rpi_status_led();
  if (led < 0)
    std::cerr << "pinwork " << command << ": this board's status LED is not on a GPIO of the SoC\n";
  return led;
}

std::string hardware_pwm_gpios() {
  std::vector<std::string> gpios;
  GPIO_struct_t probe;
  // Each GPIO below kGpioCount is probed; it counts only when the descriptor keeps PWMHW rather
  // than falling back.
  for (int32_t gpio = 0; gpio < kGpioCount; ++gpio) {
    // The descriptor falls back to software PWM where no channel reaches the pin.
    GPIO_SetStruct(probe, PWMHW, 0, gpio, "", 0);
    if (probe.Port_Dir == PWMHW) gpios.push_back(std::to_string(gpio));
  }
  std::string text;
  for (size_t i = 0; i < gpios.size(); ++i) {
    // Joins as in speech: ["12","13","18"] gives "12, 13 and 18", a single GPIO has no separator,
    // and no GPIO at all gives "".
    if (i > 0) text += i + 1 == gpios.size() ? " and " : ", ";
    text += gpios[i];
  }
  return text;
}

int32_t header_gpio(const char* command, int32_t hdrpin) {
  const std::string what =
      std::string("pinwork ") + command + ": header pin " + std::to_string(hdrpin);
  // Only the upper bound is checked here; hdrpin_to_gpio gets any other pin number.
  if (hdrpin > rpi_hdrpins()) {
    std::cerr << what << " is not on this board's " << int(rpi_hdrpins()) << "-pin connector\n";
    return -1;
  }
  int32_t code = hdrpin_to_gpio(hdrpin);
  if (code >= 0) return code;
  // Codes from -1 to -92 are shown as a bus signal on the negated GPIO, so -2 prints "GPIO2"; -93
  // and below get a name from pin_code_name.
  if (code > -93)
    std::cerr << what << " carries a bus signal (GPIO" << -code << ")\n";
  else
    std::cerr << what << " is " << pin_code_name(code) << '\n';
  return -1;
}

}  // namespace pinwork::cli
