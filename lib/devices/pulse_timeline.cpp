#include "devices/pulse_timeline.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <pinwork/pinwork.hpp>

#include "base/clock.hpp"

namespace pinwork::devices {

namespace {

// A woken thread can start late by milliseconds on a loaded system, which would stretch
// a pulse well beyond its tolerance: only the part of a wait beyond this margin is slept.
constexpr int64_t kSpinMarginNs = 2'000'000;

// A late start is made up from the following wait by at most this fraction of it, so
// that one stall cannot shorten a pulse into another kind of pulse.
constexpr int64_t kCatchUpDivisor = 32;

// A long wait sleeps in slices of this length, looking for a stop between them.
constexpr int64_t kStopSliceNs = 100'000'000;

}  // namespace

PulseTimeline::PulseTimeline() : end_ns_(base::monotonic_ns()) {}

bool PulseTimeline::wait(int64_t us) {
  if (selftest_stop_requested()) return false;
  if (us <= 0) return true;
  const int64_t length = us * 1000;
  const int64_t now = base::monotonic_ns();
  end_ns_ = std::max(end_ns_ + length, now + length - length / kCatchUpDivisor);
  for (int64_t wake = now; end_ns_ - wake > kSpinMarginNs; wake = base::monotonic_ns()) {
    base::sleep_until_ns(std::min(wake + kStopSliceNs, end_ns_ - kSpinMarginNs));
    if (selftest_stop_requested()) return false;
  }
  while (base::monotonic_ns() < end_ns_) {
  }
  return true;
}

}  // namespace pinwork::devices
