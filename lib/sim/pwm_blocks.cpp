/*
 * Simulates the PWM and clock-manager register pages. Each store reaches on_store, which may
 * overwrite the stored word, and mappable reports whether the area's mapping fault is on.
 */
#include "sim/pwm_blocks.hpp"

#include "sim/faults.hpp"

namespace pinwork::sim {

namespace {

constexpr uint32_t PWMSTA = 1, PWM0RNG = 4, PWM1RNG = 8;
constexpr uint32_t kPassword = 0x5A000000;
constexpr uint32_t kClockEnable = 0x10, kClockBusy = 0x80;

// A relaxed atomic store makes the word change whole for code reading the mapped page at the same
// time.
void put(volatile uint32_t* words, uint32_t index, uint32_t value) {
  __atomic_store_n(&words[index], value, __ATOMIC_RELAXED);
}

}  // namespace

PwmBlock::PwmBlock() {
  // Range registers come out of reset at 32.
  put(words(), PWM0RNG, 0x20);
  put(words(), PWM1RNG, 0x20);
}

void PwmBlock::on_store(uint32_t index, uint32_t) {
  if (index == PWMSTA) put(words(), PWMSTA, 0);
}

bool PwmBlock::mappable() const { return !mapping_fails(Area::pwm); }

void ClockBlock::on_store(uint32_t index, uint32_t value) {
  std::lock_guard lock(mutex_);
  // A write without the password puts back the last accepted word. For example, 0x5A000010 written
  // to kPwmCtl is kept as 0x5A000090.
  if ((value & 0xFF000000) == kPassword) {
    if (index == kPwmCtl) {
      const bool busy = (value & kClockEnable) || pwm_clock_stuck_busy();
      value = (value & ~kClockBusy) | (busy ? kClockBusy : 0);
    }
    accepted_[index] = value;
  }
  put(words(), index, accepted_[index]);
}

bool ClockBlock::mappable() const { return !mapping_fails(Area::clock); }

}  // namespace pinwork::sim
