#pragma once

#include <cstdint>
#include <pinwork/types.hpp>
#include <string>

namespace pinwork::devices {

struct DateParts {
  int year;
  int month;  // 1..12
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
};

// Calendar fields to the day-based date-time and back (proleptic Gregorian calendar).
DateTime encode_date_time(const DateParts& parts);
DateParts decode_date_time(DateTime datetime);
// "yyyy-mm-dd hh:nn:ss"
std::string date_time_text(DateTime datetime);

}  // namespace pinwork::devices
