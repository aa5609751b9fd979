#pragma once

// Record fields a library thread shares with its caller (a descriptor's PWM values and
// stop flag, an interrupt record's counters, an encoder slot's counters) stay plain
// fields, so the records keep their layout and stay copyable; both sides reach them
// through std::atomic_ref, made here and only here.
//
// The library's one convention for shared data, record fields and process-wide atomics
// alike: an access orders itself with everything around it (std::memory_order_seq_cst,
// the default) unless the value stands alone, such as a setting read in a loop, a level
// or a count nothing else is published with. Such values are read and written relaxed,
// through load_shared and store_shared for record fields, and with an explicit
// std::memory_order_relaxed for atomics. acquire and release pair only where one
// thread hands another a pointer or a flag that guards other data (a thread's stop and
// wake flags, the installed simulated board, an interrupt's watch table).

#include <atomic>

namespace pinwork::base {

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

}  // namespace pinwork::base
