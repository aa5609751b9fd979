#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// The kernel's clock record: tm_mon counts from 0, tm_year from 1900.
struct rtc_time_t {
  int32_t tm_sec;
  int32_t tm_min;
  int32_t tm_hour;
  int32_t tm_mday;
  int32_t tm_mon;
  int32_t tm_year;
  int32_t tm_wday;
  int32_t tm_yday;
  int32_t tm_isdst;
};
static_assert(sizeof(rtc_time_t) == 36);

// The two clock requests of rtc_func. A program that includes the kernel's clock
// header already has them as macros of the same values.
#ifndef RTC_RD_TIME
constexpr int32_t RTC_RD_TIME = static_cast<int32_t>(0x80247009u);
#endif
#ifndef RTC_SET_TIME
constexpr int32_t RTC_SET_TIME = 0x4024700A;
#endif

/// Reads (RTC_RD_TIME, printing it) or sets (RTC_SET_TIME) the clock at a /dev/rtc* path; 0 done.
PINWORK_API int32_t rtc_func(int32_t request, const std::string& path, DateTime& datetime);
/// Resets the USB devices at the comma-separated usbfs paths; 0 when the last one tried was reset.
PINWORK_API int32_t USB_Reset(const std::string& paths);
/// The usbfs node (/dev/bus/usb/BBB/DDD) of the USB device behind a device node, or empty.
PINWORK_API std::string USB_DevicePath(const std::string& device_name);

}  // namespace pinwork
