#pragma once

// The library's one clock for intervals and deadlines: CLOCK_MONOTONIC, which setting
// the wall clock does not move. It is also the clock of the kernel's edge timestamps.

#include <cstdint>

namespace pinwork::base {

int64_t monotonic_ns();

// The wall clock, for the few stamps that must read as a date (a realtime event clock).
int64_t realtime_ns();

// Sleeps until the monotonic clock reaches deadline_ns; a signal does not cut it short.
void sleep_until_ns(int64_t deadline_ns);

}  // namespace pinwork::base
