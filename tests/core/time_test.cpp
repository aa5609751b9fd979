/*
 * Tests the time helpers: zone offset and text, the local and UTC day counts, deadlines and the
 * waits. The TimeZone fixture saves TZ so a test may change it. Teardown restores or removes TZ
 * and calls tz_init again so the library follows the restored zone. Waits are measured on the
 * monotonic clock from the support header, so wall-clock changes cannot shorten them.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <pinwork/pinwork.hpp>

#include "support/monotonic_clock.hpp"

namespace pinwork {
namespace {

// Runs the body in another time zone and puts the process's zone back afterwards.
class TimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tz_init();
  }
  std::optional<std::string> saved_;
};

TEST_F(TimeZone, InitTakesOffsetAndText) {
  // POSIX TZ offsets count west as positive, so tz_minutes has the opposite sign of the TZ text:
  // IST-5:30 gives 330 and NST+3:30 gives -210.
  const std::tuple<const char*, int32_t, const char*> zones[] = {
      {"IST-5:30", 330, "+05:30"}, {"NST+3:30", -210, "-03:30"}, {"UTC0", 0, "+00:00"},
      {"XYZ-14", 840, "+14:00"},   {"ABC+12", -720, "-12:00"},   {"QQQ+0:45", -45, "-00:45"},
  };
  for (const auto& [tz, minutes, text] : zones) {
    SCOPED_TRACE(tz);
    setenv("TZ", tz, 1);
    tz_init();
    EXPECT_EQ(tz_minutes(), minutes);
    EXPECT_EQ(tz_text(), text);
    // now_local follows the zone, now_utc takes the offset back out.
    const double offset_minutes = (now_local() - now_utc()) * 1440.0;
    EXPECT_NEAR(offset_minutes, minutes, 0.01);
    // Converted to days and shifted by 25569, the microsecond clock must match now_utc within one
    // second, that is 1/86400 of a day.
    const double utc_days = 25569.0 + static_cast<double>(get_microseconds()) / 86400e6;
    EXPECT_NEAR(now_utc(), utc_days, 1.0 / 86400.0);
  }
}

TEST(Time, ClocksAgree) {
  const int64_t us = get_microseconds();
  const time_t seconds = time(nullptr);
  // The whole seconds of the two clocks may differ by one across a second boundary.
  EXPECT_LE(std::llabs(us / 1000000 - static_cast<int64_t>(seconds)), 1);
  // The date-time count starts on 1899-12-30: 1970-01-01 is day 25569.
  const double local_days_since_1970 = now_local() - 25569.0 - tz_minutes() / 1440.0;
  EXPECT_NEAR(local_days_since_1970 * 86400.0, static_cast<double>(seconds), 2.0);
}

TEST(Time, Deadlines) {
  DateTime deadline = 0;
  // A zero or negative delay counts as reached at once. 3600000 milliseconds puts the deadline one
  // hour past now_local.
  deadline_set(deadline, 0);
  EXPECT_TRUE(deadline_reached(deadline));
  deadline_set(deadline, -5);
  EXPECT_TRUE(deadline_reached(deadline));
  deadline_set(deadline, 3600000);
  EXPECT_FALSE(deadline_reached(deadline));
  EXPECT_NEAR((deadline - now_local()) * 86400.0, 3600.0, 1.0);
  deadline_set(deadline, 20);
  wait_milliseconds(20);
  EXPECT_TRUE(deadline_reached(deadline));
  // A time a full day back counts as reached.
  EXPECT_TRUE(deadline_reached(now_local() - 1.0));
}

int64_t monotonic_us() { return testing_support::monotonic_ns() / 1000; }

// Waits may overshoot but never end early.
TEST(Time, WaitsLastAtLeastTheirDuration) {
  // Lengths below, at and above one millisecond are tried.
  for (int64_t us : {1, 10, 320, 999, 1000, 2500}) {
    const int64_t start = monotonic_us();
    wait_microseconds(us);
    EXPECT_GE(monotonic_us() - start, us) << us;
  }
  for (uint32_t ms : {1u, 15u}) {
    const int64_t start = monotonic_us();
    wait_milliseconds(ms);
    EXPECT_GE(monotonic_us() - start, int64_t{ms} * 1000) << ms;
  }
  const int64_t start = monotonic_us();
  wait_nanoseconds(200000);
  EXPECT_GE(monotonic_us() - start, 200);
}

}  // namespace
}  // namespace pinwork
