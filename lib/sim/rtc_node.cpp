/*
 * A stopped real-time clock: one RtcClock holds the time, a mutex and an open flag, and is shared
 * by the single RtcNode answering both /dev/rtc0 and /dev/rtc and by the board model "rtc" that
 * rtc_set and rtc_get reach. The node admits one opener across both paths, reads the held fields
 * back with weekday and day of year worked out from them, and stores a set time only when valid()
 * accepts it.
 */
#include "sim/rtc_node.hpp"

#include <linux/rtc.h>

#include <cstring>

namespace pinwork::sim {

namespace {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month counts from 0 and must lie in 0 to 11; year is the full year, not the tm_year offset.
int days_in_month(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month] + (month == 1 && leap(year) ? 1 : 0);
}

// The kernel refuses a time it could not hold.
bool valid(const RtcFields& t) {
  // tm_year counts from 1900, so below 70 means before 1970; the year has no upper bound, and a
  // second of 60 is refused.
  if (t.tm_year < 70 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_hour < 0 || t.tm_hour > 23 ||
      t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59)
    return false;
  return t.tm_mday >= 1 && t.tm_mday <= days_in_month(t.tm_mon, t.tm_year + 1900);
}

struct RtcClock {
  std::mutex mutex;
  RtcFields fields;
  bool open = false;
};

class RtcNode : public Node {
 public:
  explicit RtcNode(std::shared_ptr<RtcClock> clock) : clock_(std::move(clock)) {}

  // The clock device admits one opener at a time.
  int opened(OpenFile&) override {
    // Because both paths share this node and its clock, opening /dev/rtc while /dev/rtc0 is open
    // also gets EBUSY.
    std::lock_guard lock(clock_->mutex);
    if (clock_->open) return -EBUSY;
    clock_->open = true;
    return 0;
  }
  void closed(OpenFile&) override {
    std::lock_guard lock(clock_->mutex);
    clock_->open = false;
  }

  int ioctl(OpenFile&, unsigned long request, void* arg) override {
    std::lock_guard lock(clock_->mutex);
    if (request == RTC_RD_TIME) {
      rtc_time time{};
      const RtcFields& f = clock_->fields;
      time.tm_sec = f.tm_sec;
      time.tm_min = f.tm_min;
      time.tm_hour = f.tm_hour;
      time.tm_mday = f.tm_mday;
      time.tm_mon = f.tm_mon;
      time.tm_year = f.tm_year;
      time.tm_wday = weekday(f);
      time.tm_yday = day_of_year(f);
      std::memcpy(arg, &time, sizeof time);
      return 0;
    }
    if (request == RTC_SET_TIME) {
      rtc_time time;
      std::memcpy(&time, arg, sizeof time);
      RtcFields f{time.tm_sec, time.tm_min, time.tm_hour, time.tm_mday, time.tm_mon, time.tm_year};
      // An invalid time leaves the clock as it was; tm_wday, tm_yday and tm_isdst of the request
      // are ignored.
      if (!valid(f)) return -EINVAL;
      clock_->fields = f;
      return 0;
    }
    return -ENOTTY;
  }

 private:
  // Counts the days before this one in its year, from 0: 1 March 2024 gives 0 + 31 + 29 = 60.
  static int day_of_year(const RtcFields& f) {
    int days = f.tm_mday - 1;
    for (int month = 0; month < f.tm_mon; ++month) days += days_in_month(month, f.tm_year + 1900);
    return days;
  }
  // Days since 1970-01-01 plus 4, Thursday being 4 when Sunday is 0: 4 January 1970 gives (3 + 4)
  // % 7 = 0, a Sunday.
  static int weekday(const RtcFields& f) {
    long days = day_of_year(f);
    for (int year = 1970; year < f.tm_year + 1900; ++year) days += leap(year) ? 366 : 365;
    return static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  }

  std::shared_ptr<RtcClock> clock_;
};

// Yields null when there is no current board or it holds no clock; rtc_set then does nothing and
// rtc_get returns value-initialised fields.
RtcClock* current_clock() {
  Board* board = current();
  return board ? board->model<RtcClock>("rtc") : nullptr;
}

}  // namespace

void install_rtc_models(Board& board) {
  auto clock = std::make_shared<RtcClock>();
  auto node = std::make_shared<RtcNode>(clock);
  board.add_node("/dev/rtc0", node);
  board.add_node("/dev/rtc", node);
  board.add_model("rtc", clock);
}

// Not checked by valid(), so a test can hold a time that RTC_SET_TIME would refuse, and
// RTC_RD_TIME returns it as stored.
void rtc_set(const RtcFields& fields) {
  if (RtcClock* clock = current_clock()) {
    std::lock_guard lock(clock->mutex);
    clock->fields = fields;
  }
}

RtcFields rtc_get() {
  RtcClock* clock = current_clock();
  if (!clock) return {};
  std::lock_guard lock(clock->mutex);
  return clock->fields;
}

}  // namespace pinwork::sim
