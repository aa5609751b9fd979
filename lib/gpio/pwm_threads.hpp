#pragma once

// Software PWM threads: one per descriptor, tracked so that a re-filled descriptor, a
// new set-up of the same descriptor and the library exit can stop and join them.

#include <pinwork/pinwork.hpp>

namespace pinwork::gpio {

// Raises pwm_stop and wakes the descriptor's thread, which ends with the pin low.
void request_pwm_stop(GPIO_struct_t& gpio_struct);
// Starts the thread of a set-up descriptor (an earlier one of it is stopped and joined first).
void start_pwm_thread(GPIO_struct_t& gpio_struct);
// Stops and joins every software PWM thread.
void stop_pwm_threads();

}  // namespace pinwork::gpio
