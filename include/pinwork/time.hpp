#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

/// Sleeps the whole duration, resuming after signals.
PINWORK_API void wait_milliseconds(uint32_t milliseconds);
/// Waits at least us microseconds: sleeps whole milliseconds, busy-waits the rest.
PINWORK_API void wait_microseconds(int64_t us);
/// One sleep request of ns nanoseconds (below one second); a signal ends it early.
PINWORK_API void wait_nanoseconds(int32_t ns);
/// Wall clock in microseconds since 1970-01-01 00:00 UTC.
PINWORK_API int64_t get_microseconds();
/// deadline becomes now plus milliseconds (immune to wall-clock changes).
PINWORK_API void deadline_set(DateTime& deadline, int64_t milliseconds);
/// True when deadline is not later than now.
PINWORK_API bool deadline_reached(DateTime deadline);
/// The current local date and time.
PINWORK_API DateTime now_local();
/// now_local moved back by the time-zone offset taken at start.
PINWORK_API DateTime now_utc();
/// Takes the local time-zone offset and its text from the system.
PINWORK_API void tz_init();
/// The zone offset as "+hh:mm" or "-hh:mm".
PINWORK_API std::string tz_text();
/// The zone offset east of UTC in minutes, as taken by tz_init.
PINWORK_API int32_t tz_minutes();

}  // namespace pinwork
