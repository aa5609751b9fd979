#pragma once

// Record fields a library thread shares with its caller (a descriptor's PWM values and
// stop flag, an interrupt record's counters, an encoder slot's counters) stay plain
// fields, so the records keep their layout and stay copyable; both sides reach them
// through std::atomic_ref, made here and only here.

#include <atomic>

namespace pinwork::core {

template <class T>
std::atomic_ref<T> shared(T& field) {
  static_assert(alignof(T) >= std::atomic_ref<T>::required_alignment);
  return std::atomic_ref<T>(field);
}

// A shared field of a record the caller only reads.
template <class T>
std::atomic_ref<T> shared(const T& field) {
  return shared(const_cast<T&>(field));
}

template <class T>
T load_shared(const T& field) {
  return shared(field).load(std::memory_order_relaxed);
}

template <class T>
void store_shared(T& field, T value) {
  shared(field).store(value, std::memory_order_relaxed);
}

}  // namespace pinwork::core
