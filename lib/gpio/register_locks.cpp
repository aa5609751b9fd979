#include "gpio/register_locks.hpp"

namespace pinwork::gpio {

// Never destroyed: the exit procedure may still configure pins at process end.
std::mutex& gpio_word_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::mutex& pull_sequence_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::mutex& pwm_block_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace pinwork::gpio
