#pragma once

// Read-modify-writes of shared register words, serialised inside this process: two
// threads changing different pins of one word would otherwise store each other's stale
// copy of it. Single stores (GPSET, GPCLR, the data registers) need no lock and take
// none. Nothing here holds against other processes or the kernel's own drivers.

#include <mutex>

namespace pinwork::gpio {

// GPIO words changed in place: function select, event-detect enables, BCM2711 pulls.
std::mutex& gpio_word_lock();
// The GPPUD/GPPUDCLK sequence as a whole: GPPUD is one control value for all pins.
std::mutex& pull_sequence_lock();
// PWMCTL and the PWM clock's stop, divide and start sequence.
std::mutex& pwm_block_lock();

}  // namespace pinwork::gpio
