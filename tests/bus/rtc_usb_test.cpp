/*
 * Tests rtc_func, USB_Reset and USB_DevicePath against the simulated board, which is restarted as
 * "pi2b" before each test. sim hooks set and read the clock fields, hide nodes, add usbfs nodes,
 * script udevadm's attribute walk and count resets. logged and printed capture log lines and
 * standard output so messages can be compared exactly. Many cases feed paths that are spelled
 * differently, climb out through "..", or carry shell syntax. They check that -1 or "" comes back
 * and that nothing else happens, such as a marker file appearing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "bus/bus_log.hpp"

namespace pinwork {
namespace {

using testing_bus::Lines;
using testing_bus::logged;
using testing_bus::printed;

bool exists(const std::string& path) {
  struct stat info;
  // lstat is used so that a dangling symlink still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

// A fresh folder below the system's temporary folder.
std::string temp_folder() {
  std::string pattern = ::testing::TempDir() + "pinwork-bus-XXXXXX";
  // mkdtemp fills in the X's in the writable buffer and creates the folder with mode 0700.
  return mkdtemp(pattern.data());
}

class RtcUsb : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
};

TEST_F(RtcUsb, ClockReadPrintsAndReturnsTheTime) {
  // The fields are seconds, minutes, hours, day, month from 0 and years since 1900, so {9, 4, 13,
  // 5, 0, 115} is 2015-01-05 13:04:09.
  sim::rtc_set({9, 4, 13, 5, 0, 115});
  DateTime when = 0;
  // DateTime counts days with the time of day as a fraction: 13:04:09 is 47049 seconds, so the
  // value is 42009 + 47049/86400 ≈ 42009.5445.
  std::string out = printed([&] { EXPECT_EQ(rtc_func(RTC_RD_TIME, "/dev/rtc0", when), 0); });
  EXPECT_EQ(out, "2015-01-05 13:04:09\n");
  // 2015-01-05 is day 42009 after 1899-12-30.
  EXPECT_NEAR(when, 42009 + (13 * 3600 + 4 * 60 + 9) / 86400.0, 1e-9);
}

TEST_F(RtcUsb, ClockSetDropsMilliseconds) {
  // 23:59:58.7 is 86398.7 seconds into the day. The clock keeps 58 seconds, cut rather than
  // rounded, and year 116 with month 1 means February 2016.
  const DateTime leap_day = 42429 + (23 * 3600 + 59 * 60 + 58.7) / 86400.0;  // 2016-02-29
  DateTime when = leap_day;
  EXPECT_EQ(rtc_func(RTC_SET_TIME, "/dev/rtc", when), 0);
  sim::RtcFields set = sim::rtc_get();
  EXPECT_EQ(
      (std::vector<int>{set.tm_year, set.tm_mon, set.tm_mday, set.tm_hour, set.tm_min, set.tm_sec}),
      (std::vector<int>{116, 1, 29, 23, 59, 58}));
  // when is passed by reference, but a set leaves it unchanged.
  EXPECT_EQ(when, leap_day);
}

TEST_F(RtcUsb, ClockRefusals) {
  DateTime when = 1234.5;
  struct Case {
    int32_t request;
    std::string path;
    Lines log;
  };
  // Each path or request here must be refused with -1 and no log line. The exists check confirms
  // that no upper-case path was created.
  const Case cases[] = {
      {RTC_RD_TIME, "/dev/i2c-1", {}},
      {0x1234, "/dev/rtc0", {}},
      // Only the clock nodes, spelled exactly, once "." and ".." are resolved.
      {RTC_RD_TIME, "/DEV/RTC0", {}},
      {RTC_SET_TIME, "/DEV/RTC0", {}},
      {RTC_RD_TIME, "/dev/rtc/../i2c-1", {}},
      {RTC_SET_TIME, "/dev/rtc0/../../tmp/x", {}},
      {RTC_RD_TIME, "dev/rtc0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int32_t result = 0;
    EXPECT_EQ(logged([&] { result = rtc_func(c.request, c.path, when); }), c.log);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(exists("/DEV/RTC0"));
  }
  sim::rtc_set({9, 4, 13, 5, 0, 115});
  // "/dev/./rtc0" is accepted, because "." resolves to the plain clock node.
  EXPECT_EQ(logged([&] { EXPECT_EQ(rtc_func(RTC_RD_TIME, "/dev/./rtc0", when), 0); }), Lines{});
  when = 1234.5;
  // With the node hidden the open fails. The error logs handle -1, and when keeps its old value.
  sim::set_missing("/dev/rtc0", true);
  EXPECT_EQ(logged([&] { EXPECT_EQ(rtc_func(RTC_RD_TIME, "/dev/rtc0", when), -1); }),
            Lines{"ERR rtc_func #1 RTC_RD_TIME (Handle: -1)"});
  EXPECT_EQ(when, 1234.5);

  // The clock refuses a time before 1970.
  Lines log = logged([&] { EXPECT_EQ(rtc_func(RTC_SET_TIME, "/dev/rtc", when), -1); });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("ERR rtc_func #2 RTC_SET_TIME (Handle: ", 0), 0u);
}

TEST_F(RtcUsb, ResetGoesOnAfterABadPath) {
  // The list is split at commas. A bad entry is logged and skipped, the good one is still reset,
  // and the call returns 0.
  Lines log = logged([] { EXPECT_EQ(USB_Reset("/dev/bus/usb/001/009,/dev/bus/usb/001/005"), 0); });
  EXPECT_EQ(log, Lines{"ERR USB_Reset: no valid device path /dev/bus/usb/001/009"});
  EXPECT_EQ(sim::usb_reset_count("/dev/bus/usb/001/005"), 1);
}

TEST_F(RtcUsb, ResetRefusesBadFieldsWithoutSideEffects) {
  const std::string folder = temp_folder();
  const std::string marker = folder + "/marker";
  const std::string fields[] = {"", "/dev/bus/usb/001/005;touch " + marker, folder + "/a b",
                                folder + "/\"q\"", "$(touch " + marker + ")"};
  std::string paths;
  Lines expected;
  for (const auto& field : fields) {
    if (!expected.empty()) paths += ",";
    paths += field;
    expected.push_back("ERR USB_Reset: no valid device path " + field);
  }
  // A wholly empty argument returns -1 silently, while an empty field inside a list is logged like
  // any other bad field.
  EXPECT_EQ(logged([] { EXPECT_EQ(USB_Reset(""), -1); }), Lines{});
  EXPECT_EQ(logged([&] { EXPECT_EQ(USB_Reset(paths), -1); }), expected);
  EXPECT_FALSE(exists(marker));
  EXPECT_FALSE(exists(folder + "/a b"));
  EXPECT_EQ(sim::usb_reset_count("/dev/bus/usb/001/005"), 0);

  // Nothing outside the usbfs nodes is opened: a plain file stays as it was, a FIFO
  // (whose open for writing would wait for a reader for ever) is not waited on.
  const std::string plain = folder + "/plain";
  std::ofstream(plain) << "keep";
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {plain, fifo, std::string("/dev/bus/usb/001/../../../mem"),
                                  std::string("/dev/bus/usb/./001/005")}) {
    // The plain file, the FIFO, a ".." escape and a "." spelling are each refused before any open,
    // so the FIFO cannot block.
    EXPECT_EQ(logged([&] { EXPECT_EQ(USB_Reset(path), -1); }),
              Lines{"ERR USB_Reset: no valid device path " + path});
  }
  std::ifstream in(plain);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  EXPECT_EQ(sim::usb_reset_count("/dev/bus/usb/001/005"), 0);
}

TEST_F(RtcUsb, DevicePathFromTheAttributeWalk) {
  EXPECT_EQ(USB_DevicePath("/dev/ttyUSB0"), "/dev/bus/usb/001/005");
  // A bare name is taken as a name under /dev.
  EXPECT_EQ(USB_DevicePath("ttyUSB0"), "/dev/bus/usb/001/005");

  const std::string folder = temp_folder();
  const std::string marker = folder + "/marker";
  struct Case {
    std::string walk;
    std::string path;
  };
  // busnum and devnum may come in either order and are padded to three digits. A walk missing
  // either gives "", as does a node that does not exist. A devnum like "../1" is passed over, and
  // the later "5" is used.
  const Case cases[] = {
      {"  ATTRS{devnum}==\"2\"\n  ATTRS{busnum}==\"1\"\n", "/dev/bus/usb/002/001"},
      {"    ATTRS{busnum}==\"1\"\n", ""},
      {"    ATTRS{busnum}==\"3\"\n    ATTRS{devnum}==\"7\"\n", ""},  // no such node
      {"    ATTRS{busnum}==\"1\"\n    ATTRS{devnum}==\"../1\"\n    ATTRS{devnum}==\"5\"\n",
       "/dev/bus/usb/001/005"},
      {"    ATTRS{product}==\"x\"\n", ""},
  };
  sim::usb_add_node("/dev/bus/usb/002/001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    sim::udevadm_set_walk("/dev/ttyACM0", c.walk);
    EXPECT_EQ(USB_DevicePath("/dev/ttyACM0"), c.path);
  }
  // The whole name reaches the tool as one argument, which knows no such device.
  EXPECT_EQ(USB_DevicePath("/dev/ttyUSB0; touch " + marker), "");
  EXPECT_EQ(USB_DevicePath("$(touch " + marker + ")"), "");
  // Neither name caused the marker to be created.
  EXPECT_FALSE(exists(marker));
}

}  // namespace
}  // namespace pinwork
