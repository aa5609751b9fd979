#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <pinwork/pinwork.hpp>

#include "base/clock.hpp"

namespace pinwork {

using base::monotonic_ns;
using base::sleep_until_ns;

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 counted from 1899-12-30

int32_t g_tz_minutes = 0;
char g_tz_text[11] = "";

// Deadlines count on the monotonic clock, expressed as a local date-time anchored at
// the first use, so setting the wall clock neither stretches nor cuts them.
DateTime monotonic_local() {
  static const DateTime anchor_local = now_local();
  static const int64_t anchor_ns = monotonic_ns();
  return anchor_local + static_cast<double>(monotonic_ns() - anchor_ns) / 1e9 / kSecondsPerDay;
}

}  // namespace

void wait_milliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) return;
  sleep_until_ns(monotonic_ns() + int64_t{milliseconds} * 1000000);
}

void wait_microseconds(int64_t us) {
  if (us <= 0) return;
  const int64_t start = monotonic_ns();
  if (us >= 1000) {
    // Saturates instead of overflowing for waits beyond any real use.
    const int64_t ms = us / 1000;
    const int64_t limit = (std::numeric_limits<int64_t>::max() - start) / 1000000;
    sleep_until_ns(ms < limit ? start + ms * 1000000 : std::numeric_limits<int64_t>::max());
  }
  while ((monotonic_ns() - start) / 1000 < us) {
  }
}

void wait_nanoseconds(int32_t ns) {
  if (ns < 0 || ns >= 1000000000) return;
  timespec request{0, ns};
  nanosleep(&request, nullptr);
}

int64_t get_microseconds() { return base::realtime_ns() / 1000; }

DateTime now_local() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  double seconds = static_cast<double>(now.tv_sec + local.tm_gmtoff) + now.tv_nsec / 1e9;
  return kUnixEpochDays + seconds / kSecondsPerDay;
}

DateTime now_utc() { return now_local() - g_tz_minutes / (24.0 * 60.0); }

void deadline_set(DateTime& deadline, int64_t milliseconds) {
  deadline = monotonic_local() + static_cast<double>(milliseconds) / (kSecondsPerDay * 1000.0);
}

bool deadline_reached(DateTime deadline) { return deadline <= monotonic_local(); }

void tz_init() {
  // The zone may have changed since the C library first read TZ.
  tzset();
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  g_tz_minutes = static_cast<int32_t>(local.tm_gmtoff / 60);
  int32_t magnitude = std::abs(g_tz_minutes);
  std::snprintf(g_tz_text, sizeof g_tz_text, "%c%02d:%02d", g_tz_minutes >= 0 ? '+' : '-',
                magnitude / 60 % 100, magnitude % 60);
}

std::string tz_text() { return g_tz_text; }

int32_t tz_minutes() { return g_tz_minutes; }

}  // namespace pinwork
