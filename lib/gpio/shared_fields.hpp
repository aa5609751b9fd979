#pragma once

// Descriptor fields that a software PWM thread reads while its caller writes them
// (pwm_stop, pwm_period_us, pwm_dutycycle_us) are plain record fields, accessed on
// both sides through std::atomic_ref so the record keeps its layout and stays copyable.

#include <atomic>
#include <cstdint>

namespace pinwork::gpio {

static_assert(std::atomic_ref<uint32_t>::required_alignment <= alignof(uint32_t));
static_assert(std::atomic_ref<bool>::required_alignment <= alignof(bool));

template <class T>
T load_shared(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void store_shared(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace pinwork::gpio
