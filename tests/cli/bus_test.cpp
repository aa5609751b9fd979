// i2c, rtc and usb-reset on the simulated board's devices.
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "date_text.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

class CliBus : public testing::Test {
 protected:
  // Register writes, the clock setting and USB resets would otherwise carry over into later tests.
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliBus, I2cWritesAndReadsRegisters) {
  // Values may be written in decimal or hex; the three bytes land at register 0x10 onward.
  EXPECT_EQ(run_cli({"i2c", "write", "1", "0x68", "0x10", "1", "0x2A", "255"}).status, cli::kOk);
  EXPECT_EQ(sim::i2c_registers(1, 0x68, 0x10, 3), std::string("\x01\x2A\xFF", 3));
  auto read = run_cli({"i2c", "read", "1", "0x68", "0x10", "3"});
  EXPECT_EQ(read.status, cli::kOk) << read.err;
  EXPECT_EQ(read.out, "01 2A FF\n");
  // The same address on bus 0 reads 00, so the two buses are kept apart; without a count, one byte
  // is read.
  EXPECT_EQ(run_cli({"i2c", "read", "0", "0x68", "0x10"}).out, "00\n");  // the other bus

  // No device answers at 0x50: the run fails, prints nothing on standard output, and names
  // i2c_bus_read in its error.
  auto absent = run_cli({"i2c", "read", "1", "0x50", "0"});
  EXPECT_EQ(absent.status, cli::kFailed);
  EXPECT_EQ(absent.out, "");
  EXPECT_NE(absent.err.find("i2c_bus_read"), std::string::npos);
}

TEST_F(CliBus, RtcSetsAndReadsTheClock) {
  EXPECT_EQ(run_cli({"rtc", "set", "2015-01-05 13:04:09"}).status, cli::kOk);
  auto read = run_cli({"rtc", "read"});
  EXPECT_EQ(read.status, cli::kOk);
  EXPECT_EQ(read.out, "2015-01-05 13:04:09\n");
}

TEST_F(CliBus, UsbResetResetsEveryNode) {
  auto result = run_cli({"usb-reset", "/dev/bus/usb/001/005", "/dev/bus/usb/001/002"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_EQ(sim::usb_reset_count("/dev/bus/usb/001/005"), 1);
  EXPECT_EQ(sim::usb_reset_count("/dev/bus/usb/001/002"), 1);
  // A path with no device behind it fails.
  EXPECT_EQ(run_cli({"usb-reset", "/dev/bus/usb/009/009"}).status, cli::kFailed);
}

TEST_F(CliBus, MalformedOrMissingArgumentsAreUsageErrors) {
  // The refusals include bus 2, address 0x80, register 0x100, a count of 129, a data byte of 0x100
  // and month 13.
  const std::vector<std::string> cases[] = {
      {"i2c"},
      {"i2c", "peek"},
      {"i2c", "read", "2", "0x68", "0"},
      {"i2c", "read", "1", "0x68"},
      {"i2c", "read", "1", "0x80", "0"},
      {"i2c", "read", "1", "0x68", "0x100"},
      {"i2c", "read", "1", "0x68", "0", "129"},
      {"i2c", "write", "1", "0x68", "0"},
      {"i2c", "write", "1", "0x68", "0", "0x100"},
      {"rtc"},
      {"rtc", "set"},
      {"rtc", "set", "2015-13-01 00:00:00"},
      {"rtc", "set", "yesterday"},
      {"usb-reset"},
      // Paths that are no clock or usbfs node are refused with their own line.
      {"rtc", "--device", "/dev/i2c-1", "read"},
      {"rtc", "--device", "/tmp/x", "read"},
      {"rtc", "--device", "/dev/rtc/../sda", "set", "now"},
      {"usb-reset", ""},
      {"usb-reset", "/tmp/x"},
      {"usb-reset", "/dev/bus/usb/001/005,/dev/bus/usb/001/002"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

TEST(CliDateText, ReadsCalendarDatesOnly) {
  DateTime when = 0;
  // Dates count days from 1899-12-30 as day 0, so 1900-01-01 is day 2 and six hours add 0.25,
  // giving 2.25.
  ASSERT_TRUE(cli::parse_date_time("1900-01-01 06:00:00", when));
  EXPECT_DOUBLE_EQ(when, 2.25);
  ASSERT_TRUE(cli::parse_date_time("2000-03-01 00:00:00", when));
  EXPECT_DOUBLE_EQ(when, 36586);
  // 2015 is no leap year. Hour 24, missing seconds and trailing text are refused, as is
  // 1899-12-29, which would be day -1.
  for (const char* bad : {"2015-02-29 00:00:00", "2015-01-05 24:00:00", "2015-01-05 13:04",
                          "2015-01-05 13:04:09x", "1899-12-29 00:00:00", ""})
    EXPECT_FALSE(cli::parse_date_time(bad, when)) << bad;
}

}  // namespace
