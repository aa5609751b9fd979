#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>

namespace pinwork {

// Self-tests for a user at a terminal; they write to standard output, and the
// interactive ones read lines from standard input (and end at its end).

/// Compares 10,000,000 memory copies with 10,000,000 register reads and prints both times.
PINWORK_API void mmap_speed_test();
/// Toggles gpio samples times as fast as possible and prints the rate in MHz.
PINWORK_API void GPIO_Toggle_Test(int32_t gpio, uint64_t samples);
/// GPIO_Toggle_Test on the status LED with 100,000,000 samples.
PINWORK_API void GPIO_Toggle_Test_LED();
/// Blinks the status LED ten times, one second on and one off.
PINWORK_API void GPIO_PIN_TOGGLE_TEST();
/// Sweeps the PWM duty of gpio twice from 0 to 999, in hardware or in software.
PINWORK_API void GPIO_PWM_Test(int32_t gpio, bool hardware);
/// GPIO_PWM_Test on GPIO 18, first in software, then in hardware.
PINWORK_API void GPIO_PWM_Test_All();
/// Sets the GPIO of a header pin high and low at the user's return key, twice.
PINWORK_API void GPIO_Test(int32_t hdrpin);
/// GPIO_Test on every header pin that carries a plain GPIO.
PINWORK_API void GPIO_Test_All();

}  // namespace pinwork
