#pragma once

// Loads and stores of mapped peripheral registers. Every access to a mapped page goes
// through these two helpers: they are single 32-bit volatile accesses (relaxed atomics,
// so threads sharing a page stay well-defined). When a simulated board is active, a
// store tells it so it can react at once, and a load so it can count the reads.

#include <atomic>
#include <cstdint>
#include <pinwork/export.hpp>

namespace pinwork {

using t_MemoryMap = uint32_t[1024];
using t_MemoryMapPtr = volatile uint32_t*;

namespace base {
// Set while a simulated board is installed, which hears of every access to its pages.
// Exported so that a benchmark can run the very store the library's hot paths do.
PINWORK_API extern std::atomic<bool> g_board_installed;
PINWORK_API void board_register_store(volatile uint32_t* address, uint32_t value);
PINWORK_API void board_register_load(const volatile uint32_t* address);
}  // namespace base

inline uint32_t reg_load(const volatile uint32_t* address) {
  if (base::g_board_installed.load(std::memory_order_relaxed)) [[unlikely]]
    base::board_register_load(address);
  return __atomic_load_n(address, __ATOMIC_RELAXED);
}

inline void reg_store(volatile uint32_t* address, uint32_t value) {
  __atomic_store_n(address, value, __ATOMIC_RELAXED);
  if (base::g_board_installed.load(std::memory_order_relaxed)) [[unlikely]]
    base::board_register_store(address, value);
}

}  // namespace pinwork
