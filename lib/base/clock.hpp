#pragma once

// The library's one clock for intervals and deadlines: CLOCK_MONOTONIC, which setting
// the wall clock does not move. It is also the clock of the kernel's edge timestamps.

#include <time.h>

#include <cstdint>

namespace pinwork::base {

// Inline: an interrupt service stamps every edge with it.
inline int64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The wall clock, for the few stamps that must read as a date (a realtime event clock).
inline int64_t realtime_ns() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until the monotonic clock reaches deadline_ns; a signal does not cut it short.
void sleep_until_ns(int64_t deadline_ns);

}  // namespace pinwork::base
