#pragma once

// Checks a command makes before it touches the board.

#include <cstdint>
#include <string>

namespace pinwork::cli {

/// True when the register areas are mapped; otherwise the library's refusal is logged.
bool registers_mapped();

/// The GPIO of this board's status LED, or -1 after a one-line error when the LED is not
/// on a GPIO of the SoC.
int32_t status_led_gpio(const char* command);

/// The GPIOs this board has a hardware PWM channel for, as "18 and 19".
std::string hardware_pwm_gpios();

/// The GPIO behind a header pin of this board, or -1 after a one-line error naming why not.
int32_t header_gpio(const char* command, int32_t hdrpin);

}  // namespace pinwork::cli
