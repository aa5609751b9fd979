/*
 * Reads or sets a kernel real-time clock through its device node. rtc_func accepts only /dev/rtc
 * nodes; read_clock or set_clock then opens the node, exchanges an rtc_time_t by ioctl, and
 * converts it from or to the day-based DateTime. Each descriptor is closed by its UniqueFd on
 * every return path.
 */
#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/print.hpp"
#include "base/unique_fd.hpp"
#include "devices/rtc_usb_date.hpp"

namespace pinwork {

namespace {

std::string handle_text(const char* step, const char* request, int value) {
  return std::string("rtc_func ") + step + " " + request + " (Handle: " + Num2Str(value) + ")";
}

int32_t read_clock(const std::string& path, DateTime& datetime) {
  // Never O_CREAT: a missing clock must not leave a plain file at a device path.
  os::UniqueFd fd(os::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) {
    LOG_Line(Log_ERROR, handle_text("#1", "RTC_RD_TIME", fd.get()));
    return fd.get();
  }
  LOG_Line(LOG_DEBUG, handle_text("#1", "RTC_RD_TIME", fd.get()));
  rtc_time_t time{};
  int rc = os::ioctl(fd.get(), static_cast<uint32_t>(RTC_RD_TIME), &time);
  if (rc < 0) {
    LOG_Line(Log_ERROR, handle_text("#2", "RTC_RD_TIME", fd.get()));
    return rc;
  }
  LOG_Line(LOG_DEBUG, handle_text("#2", "RTC_RD_TIME", fd.get()));
  // The kernel struct counts years from 1900 and months from 0, hence the offsets here and in
  // set_clock. The clock carries no milliseconds, so they are set to 0.
  datetime = devices::encode_date_time({time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                                        time.tm_hour, time.tm_min, time.tm_sec, 0});
  base::print_line(devices::date_time_text(datetime));
  return 0;
}

int32_t set_clock(const std::string& path, DateTime datetime) {
  os::UniqueFd fd(os::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) {
    LOG_Line(Log_ERROR, handle_text("#1", "RTC_SET_TIME", fd.get()));
    return fd.get();
  }
  LOG_Line(LOG_DEBUG, handle_text("#1", "RTC_SET_TIME", fd.get()));
  // Milliseconds of the DateTime are dropped; decoding rounds to whole milliseconds first, so a
  // value just short of a second still sets that second.
  devices::DateParts parts = devices::decode_date_time(datetime);
  rtc_time_t time{};
  time.tm_year = parts.year - 1900;
  time.tm_mon = parts.month - 1;
  time.tm_mday = parts.day;
  time.tm_hour = parts.hour;
  time.tm_min = parts.minute;
  time.tm_sec = parts.second;
  int rc = os::ioctl(fd.get(), static_cast<uint32_t>(RTC_SET_TIME), &time);
  if (rc < 0) {
    LOG_Line(Log_ERROR, handle_text("#2", "RTC_SET_TIME", fd.get()));
    return rc;
  }
  LOG_Line(LOG_DEBUG, handle_text("#2", "RTC_SET_TIME", fd.get()));
  return 0;
}

}  // namespace

int32_t rtc_func(int32_t request, const std::string& path, DateTime& datetime) {
  // Only the clock nodes themselves: "/dev/rtc..." straight in /dev, once "." and ".."
  // are resolved, so no spelling of the path leads elsewhere.
  const std::string node = std::filesystem::path(path).lexically_normal().string();
  // Example: "/dev/../dev/rtc0" normalises to "/dev/rtc0" and passes, while "/dev/rtc/x" has a
  // slash after position 5 and is refused. Any request other than reading or setting the time also
  // returns -1.
  if (node.rfind("/dev/rtc", 0) != 0 || node.find('/', 5) != std::string::npos) return -1;
  if (request == static_cast<int32_t>(RTC_RD_TIME)) return read_clock(node, datetime);
  if (request == static_cast<int32_t>(RTC_SET_TIME)) return set_clock(node, datetime);
  return -1;
}

}  // namespace pinwork
