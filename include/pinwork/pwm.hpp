#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/gpio.hpp>

namespace pinwork {

// Hardware PWM runs on GPIO 18 (channel 1) and GPIO 19 (channel 2); every other pin
// gets a software PWM thread. Thread safety: pwm_Write and pwm_SetStruct may be called
// while the descriptor's thread runs. The descriptor must outlive its thread: raising
// pwm_stop by hand only asks the thread to end, while pwm_Stop, pwm_SetStruct,
// pwm_DefaultStruct and GPIO_SetStruct return once it has ended (also in an interrupt
// routine), after which the descriptor may be freed. Setting up channels and the clock
// from several threads is serialised within this process only (see the register areas in
// gpio.hpp).

/// Sets mode, frequency (Hz), range and value and derives period and high time; stops a
/// running software PWM thread of the descriptor and returns once it has ended.
PINWORK_API void pwm_SetStruct(GPIO_struct_t& gpio_struct, uint8_t mode, double freq,
                               uint32_t range, uint32_t value);
/// pwm_SetStruct with the defaults: 600 kHz and range 1024 for PWMHW, else 50 Hz and 1000.
PINWORK_API void pwm_DefaultStruct(GPIO_struct_t& gpio_struct);
/// High time in microseconds of value out of range within period.
PINWORK_API uint32_t pwm_CalcDutyCycle(uint32_t period, uint32_t value, uint32_t range);
/// value below range, wrapped by the range when it is not.
PINWORK_API uint32_t pwm_LimitValue(uint32_t value, uint32_t range);
/// Sets the duty value (and the data register of a hardware channel).
PINWORK_API void pwm_Write(GPIO_struct_t& gpio_struct, uint32_t value);
/// Programs the PWM clock divisor from pwm_freq (hardware PWM only); a divisor outside 32
/// to 4095 is clamped, with a warning.
PINWORK_API void pwm_SetClock(GPIO_struct_t& gpio_struct);
/// Hardware PWM: picks the clock divisor and the range together so that the channel's
/// output runs at hz with as many duty steps as the clock allows, keeps the duty value's
/// share of the range, and programs the clock. The two channels share one clock: while
/// the other channel runs, only ranges of its divisor are taken. Refused (false, one
/// log line) when no choice lies within 0.1 % of hz, or for a software PWM descriptor.
/// output_hz: the frequency that comes out, or the nearest possible one when refused.
PINWORK_API bool pwm_SetFrequency(GPIO_struct_t& gpio_struct, double hz, double& output_hz);
/// Starts the hardware channel or the software PWM thread; answers initok.
PINWORK_API bool pwm_Setup(GPIO_struct_t& gpio_struct);
/// Stops the descriptor's software PWM thread and returns once it has ended (pin low).
PINWORK_API void pwm_Stop(GPIO_struct_t& gpio_struct);
/// The software PWM loop on the calling thread, until pwm_stop is raised; ends with the pin
/// low and returns 0.
PINWORK_API int32_t pwm_SW_Thread(GPIO_ptr gpio_struct);

// A hobby servo on a software PWM pin; HWAccess is its pin descriptor.
struct SERVO_struct_t {
  GPIO_struct_t HWAccess;
  int32_t angle = 0;
  uint32_t min_value = 0;
  uint32_t mid_value = 0;
  uint32_t max_value = 0;
};

/// Sets the PWM values for -180, 0 and +180 degrees; the angle becomes 0.
PINWORK_API void SERVO_SetLimits(SERVO_struct_t& servo, uint32_t min, uint32_t mid, uint32_t max);
/// Fills the servo on a header pin at its mid value; GPIO_Setup(servo.HWAccess) starts it.
PINWORK_API void SERVO_Setup(SERVO_struct_t& servo, int32_t hdrpin, int32_t nr, uint32_t range,
                             uint32_t min, uint32_t mid, uint32_t max,
                             const std::string& description, double freq);
/// Moves the servo to angle degrees (-180 to 180).
PINWORK_API void SERVO_Write(SERVO_struct_t& servo, int32_t angle);
/// Sets up three servos on header pins 15, 16 and 18 and then reports once a second; returns
/// when the set-up fails or the self-tests are asked to stop.
PINWORK_API void SERVO_Test();

}  // namespace pinwork
