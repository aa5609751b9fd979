#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <pinwork/pinwork.hpp>

#include "devices/rtc_usb_date.hpp"
#include "platform/os.hpp"

namespace pinwork {

namespace {

std::string handle_text(const char* step, const char* request, int value) {
  return std::string("rtc_func ") + step + " " + request + " (Handle: " + Num2Str(value) + ")";
}

void print_line(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int32_t read_clock(const std::string& path, DateTime& datetime) {
  // Never O_CREAT: a missing clock must not leave a plain file at a device path.
  int fd = os::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    LOG_Line(Log_ERROR, handle_text("#1", "RTC_RD_TIME", fd));
    return fd;
  }
  LOG_Line(LOG_DEBUG, handle_text("#1", "RTC_RD_TIME", fd));
  rtc_time_t time{};
  int rc = os::ioctl(fd, static_cast<uint32_t>(RTC_RD_TIME), &time);
  if (rc < 0) {
    LOG_Line(Log_ERROR, handle_text("#2", "RTC_RD_TIME", fd));
    os::close(fd);
    return rc;
  }
  LOG_Line(LOG_DEBUG, handle_text("#2", "RTC_RD_TIME", fd));
  datetime = devices::encode_date_time({time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                                        time.tm_hour, time.tm_min, time.tm_sec, 0});
  print_line(devices::date_time_text(datetime));
  os::close(fd);
  return 0;
}

int32_t set_clock(const std::string& path, DateTime datetime) {
  int fd = os::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    LOG_Line(Log_ERROR, handle_text("#1", "RTC_SET_TIME", fd));
    return fd;
  }
  LOG_Line(LOG_DEBUG, handle_text("#1", "RTC_SET_TIME", fd));
  devices::DateParts parts = devices::decode_date_time(datetime);
  rtc_time_t time{};
  time.tm_year = parts.year - 1900;
  time.tm_mon = parts.month - 1;
  time.tm_mday = parts.day;
  time.tm_hour = parts.hour;
  time.tm_min = parts.minute;
  time.tm_sec = parts.second;
  int rc = os::ioctl(fd, static_cast<uint32_t>(RTC_SET_TIME), &time);
  if (rc < 0) {
    LOG_Line(Log_ERROR, handle_text("#2", "RTC_SET_TIME", fd));
    os::close(fd);
    return rc;
  }
  LOG_Line(LOG_DEBUG, handle_text("#2", "RTC_SET_TIME", fd));
  os::close(fd);
  return 0;
}

}  // namespace

int32_t rtc_func(int32_t request, const std::string& path, DateTime& datetime) {
  if (Upper(path).rfind("/DEV/RTC", 0) != 0) return -1;
  if (request == static_cast<int32_t>(RTC_RD_TIME)) return read_clock(path, datetime);
  if (request == static_cast<int32_t>(RTC_SET_TIME)) return set_clock(path, datetime);
  return -1;
}

}  // namespace pinwork
