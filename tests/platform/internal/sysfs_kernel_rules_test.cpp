// The simulated board's files answer opens, reads, writes and requests with the errors
// the kernel gives, so a caller that would fail on a board fails here too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>

#include "base/os.hpp"
#include "support/kernel_file_errors.hpp"

namespace pinwork {
namespace {

constexpr const char* kGpio = "/sys/class/gpio";

using testing_support::open_error;
using testing_support::read_text;
using testing_support::write_error;

class SimulatedKernelFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
  void TearDown() override { sim::restart("pi2b"); }
};

// The GPIO, procfs and /dev/mem cases run on the emulated board's kernel as well
// (tests/hardware/kernel_files_test.cpp); these files are not on that board.
TEST_F(SimulatedKernelFiles, OpenModesFollowEachFilesAttributes) {
  struct Case {
    std::string path;
    int flags;
    int error;
  };
  const std::string freq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
  const Case cases[] = {
      {freq, O_WRONLY, EACCES},
      {freq, O_RDONLY, 0},
      {"/dev/i2c-1", O_RDWR, 0},
      {"/dev/spidev0.0", O_RDWR, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
    EXPECT_EQ(open_error(c.path, c.flags), c.error);
  }
}

TEST_F(SimulatedKernelFiles, DescriptorsKeepTheirOpenMode) {
  const int reader = os::open("/dev/i2c-1", O_RDONLY);
  const int writer = os::open("/dev/i2c-1", O_WRONLY);
  ASSERT_GE(reader, 0);
  ASSERT_GE(writer, 0);
  char byte = 0;
  EXPECT_EQ(os::write(reader, &byte, 1), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(os::read(writer, &byte, 1), -1);
  EXPECT_EQ(errno, EBADF);
  os::close(reader);
  os::close(writer);

  // usbfs takes no request on a read-only descriptor.
  const int usb = os::open("/dev/bus/usb/001/002", O_RDONLY);
  ASSERT_GE(usb, 0);
  EXPECT_EQ(os::ioctl(usb, USBDEVFS_RESET, nullptr), -1);
  EXPECT_EQ(errno, EPERM);
  os::close(usb);

  // The clock device admits one opener at a time.
  const int rtc = os::open("/dev/rtc0", O_RDONLY);
  ASSERT_GE(rtc, 0);
  EXPECT_EQ(open_error("/dev/rtc0", O_RDONLY), EBUSY);
  os::close(rtc);
  EXPECT_EQ(open_error("/dev/rtc0", O_RDONLY), 0);
}

TEST_F(SimulatedKernelFiles, ActiveLowInvertsValueAndEdges) {
  const std::string pin = std::string(kGpio) + "/gpio22/";
  ASSERT_EQ(write_error(std::string(kGpio) + "/export", "22"), 0);
  sim::set_input(22, true);
  EXPECT_EQ(read_text(pin + "value"), "1\n");
  ASSERT_EQ(write_error(pin + "active_low", "1"), 0);
  EXPECT_EQ(read_text(pin + "active_low"), "1\n");
  EXPECT_EQ(read_text(pin + "value"), "0\n");

  // With the pin inverted, "rising" fires when the level falls.
  ASSERT_EQ(write_error(pin + "edge", "rising"), 0);
  const int fd = os::open((pin + "value").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  char buffer[4];
  os::read(fd, buffer, sizeof buffer);
  auto pending = [fd] {
    pollfd value{fd, POLLPRI, 0};
    return os::poll(&value, 1, 0) == 1 && (value.revents & POLLPRI) != 0;
  };
  sim::set_input(22, true);
  EXPECT_FALSE(pending());
  sim::set_input(22, false);
  EXPECT_TRUE(pending());
  os::close(fd);
  sim::release_input(22);

  // An output set through value is inverted too; a new export starts active-high.
  ASSERT_EQ(write_error(pin + "edge", "none"), 0);
  ASSERT_EQ(write_error(pin + "direction", "out"), 0);
  ASSERT_EQ(write_error(pin + "value", "1"), 0);
  EXPECT_FALSE(gpio_read_pin(22));
  ASSERT_EQ(write_error(std::string(kGpio) + "/unexport", "22"), 0);
  ASSERT_EQ(write_error(std::string(kGpio) + "/export", "22"), 0);
  EXPECT_EQ(read_text(pin + "active_low"), "0\n");
}

}  // namespace
}  // namespace pinwork
