/*
 * Sleeps to an absolute monotonic deadline, so restarting after EINTR, which clock_nanosleep
 * returns directly, never lengthens the wait.
 */
#include "base/clock.hpp"

#include <cerrno>

namespace pinwork::base {

void sleep_until_ns(int64_t deadline_ns) {
  const timespec until{static_cast<time_t>(deadline_ns / 1'000'000'000),
                       static_cast<long>(deadline_ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace pinwork::base
