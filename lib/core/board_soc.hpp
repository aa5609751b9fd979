#pragma once

// The processor the board identification found, for the areas whose registers differ
// between the chips (BCM2711's pull registers and PWM clock oscillator).

#include "core/board_decode.hpp"

namespace pinwork::core {

// Soc::unknown when no revision code or device tree named the board.
Soc board_soc();
// The oscillator the PWM clock divides: 54 MHz on BCM2711, 19.2 MHz before it.
double pwm_oscillator_hz();
// The line the start logs on a machine it will not drive.
std::string unsupported_board_line();

}  // namespace pinwork::core
