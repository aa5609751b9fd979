/*
 * Turns "YYYY-MM-DD hh:mm:ss" into the library's DateTime: whole days since 1899-12-30 plus the
 * time of day as a fraction.
 */
#include "date_text.hpp"

#include <chrono>
#include <cstdio>

namespace pinwork::cli {

bool parse_date_time(const std::string& text, DateTime& when) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n records how many characters were read, so any trailing text makes used differ from the size
  // and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6 ||
      used != static_cast<int>(text.size()))
    return false;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                            std::chrono::day(day)};
  if (year < 1900 || year > 9999 || !date.ok() || hour > 23 || minute > 59 || second > 59 ||
      hour < 0 || minute < 0 || second < 0)
    return false;
  // The library counts days from 1899-12-30.
  constexpr sys_days kEpoch = sys_days{std::chrono::year(1899) / 12 / 30};
  const double days = (sys_days{date} - kEpoch).count();
  // 1900-01-01 12:00:00 gives 2 days plus 43200/86400, which is 2.5.
  when = days + (hour * 3600 + minute * 60 + second) / 86400.0;
  return true;
}

}  // namespace pinwork::cli
