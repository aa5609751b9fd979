/*
 * Converts between calendar fields and the day-based DateTime, which is whole days from the
 * kEpochShift origin plus the time of day as a fraction of a day. Encoding counts days since 1970
 * and shifts them by kEpochShift. Decoding rounds to whole milliseconds, splits the days from the
 * day fraction and converts back. date_time_text formats the decoded fields.
 */
#include "devices/rtc_usb_date.hpp"

#include <cmath>
#include <cstdio>

namespace pinwork::devices {

namespace {

constexpr int64_t kMillisPerDay = 86400000;
constexpr int64_t kEpochShift = 25569;  // 1899-12-30 to 1970-01-01, in days

// Days since 1970-01-01 of a civil date (valid for every year).
int64_t days_from_civil(int64_t y, int m, int d) {
  // The year is counted from March so the leap day falls at its end. Era division rounds down for
  // negative years, so they convert correctly too.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

DateTime encode_date_time(const DateParts& p) {
  const int64_t days = days_from_civil(p.year, p.month, p.day) + kEpochShift;
  // Example: 12:00:00.000 is 43,200,000 ms, half of kMillisPerDay, so it adds 0.5.
  const int64_t millis = ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
  return static_cast<double>(days) + static_cast<double>(millis) / kMillisPerDay;
}

DateParts decode_date_time(DateTime datetime) {
  // Whole milliseconds first, so 13:04:09 stored as 13:04:08.9999... reads back as 09.
  const auto total = static_cast<int64_t>(std::llround(datetime * kMillisPerDay));
  int64_t days = total / kMillisPerDay;
  int64_t millis = total % kMillisPerDay;
  // % keeps the sign of a negative total, so a time before the origin day borrows a day. Example:
  // -0.25 gives days -1 and 64,800,000 ms, which is 18:00.
  if (millis < 0) {
    millis += kMillisPerDay;
    --days;
  }
  DateParts p{};
  civil_from_days(days - kEpochShift, p.year, p.month, p.day);
  p.hour = static_cast<int>(millis / 3600000);
  p.minute = static_cast<int>(millis / 60000 % 60);
  p.second = static_cast<int>(millis / 1000 % 60);
  p.millisecond = static_cast<int>(millis % 1000);
  return p;
}

std::string date_time_text(DateTime datetime) {
  const DateParts p = decode_date_time(datetime);
  // This holds the 19 characters of a date with a four-digit year; snprintf truncates longer
  // output instead of overrunning.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

}  // namespace pinwork::devices
