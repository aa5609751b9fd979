#pragma once

// Software PWM threads: one library thread per descriptor, found by the descriptor's
// address, so that a re-filled descriptor, a new set-up of it, pwm_Stop and the library
// exit reach it.

#include <pinwork/pinwork.hpp>

namespace pinwork::gpio {

// Has the descriptor's thread apply a new high time within its running period; a
// constant level (no or full high time) is set at once.
void wake_pwm_thread(GPIO_struct_t& gpio_struct);
// Raises pwm_stop and returns once the descriptor's thread has ended with the pin low
// (called on that thread itself: once it has been asked to).
void stop_pwm_thread(GPIO_struct_t& gpio_struct);
// Starts the thread of a set-up descriptor, an earlier one of it stopped first; false
// when the system gives no thread.
bool start_pwm_thread(GPIO_struct_t& gpio_struct);

}  // namespace pinwork::gpio
