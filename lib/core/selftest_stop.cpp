#include "core/selftest_stop.hpp"

#include <algorithm>
#include <atomic>
#include <pinwork/pinwork.hpp>

namespace pinwork {

namespace {

// Set from signal handlers: it must never take a lock. ARMv5 (armel) counts as
// "sometimes" lock-free: its atomics go through the kernel's user helpers, lock-free too.
std::atomic<bool> g_stop{false};
static_assert(ATOMIC_BOOL_LOCK_FREE != 0);

constexpr uint32_t kSliceMs = 100;

}  // namespace

void selftest_stop(bool stop) { g_stop.store(stop); }

bool selftest_stop_requested() { return g_stop.load(); }

namespace core {

bool selftest_wait(uint32_t milliseconds) {
  while (milliseconds > 0 && !selftest_stop_requested()) {
    const uint32_t slice = std::min(milliseconds, kSliceMs);
    wait_milliseconds(slice);
    milliseconds -= slice;
  }
  return !selftest_stop_requested();
}

}  // namespace core

}  // namespace pinwork
