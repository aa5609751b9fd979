// The simulated board's files answer opens, reads, writes and requests with the errors
// the kernel gives, so a caller that would fail on a board fails here too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>

#include "platform/os.hpp"

namespace pinwork {
namespace {

constexpr const char* kGpio = "/sys/class/gpio";

// The errno of an open, 0 when it succeeded (the descriptor is closed again).
int open_error(const std::string& path, int flags) {
  const int fd = os::open(path.c_str(), flags | O_NONBLOCK);
  if (fd < 0) return errno;
  os::close(fd);
  return 0;
}

// The errno of one write of text to path opened write-only, 0 when all of it was taken.
int write_error(const std::string& path, const std::string& text) {
  const int fd = os::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) return errno;
  const ssize_t written = os::write(fd, text.data(), text.size());
  const int error = written < 0 ? errno : 0;
  os::close(fd);
  return error;
}

std::string read_text(const std::string& path) {
  std::string text;
  return os::read_file(path, text) ? text : "unreadable";
}

class SimulatedKernelFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(SimulatedKernelFiles, OpenModesFollowEachFilesAttributes) {
  ASSERT_EQ(write_error(std::string(kGpio) + "/export", "20"), 0);
  struct Case {
    std::string path;
    int flags;
    int error;
  };
  const std::string pin = std::string(kGpio) + "/gpio20/";
  const std::string chip = std::string(kGpio) + "/gpiochip0/";
  const std::string freq = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
  std::vector<Case> cases = {
      // export and unexport have no read side: any open for reading is refused.
      {std::string(kGpio) + "/export", O_RDWR, EACCES},
      {std::string(kGpio) + "/export", O_RDONLY, EACCES},
      {std::string(kGpio) + "/export", O_WRONLY, 0},
      {std::string(kGpio) + "/unexport", O_RDWR, EACCES},
      {std::string(kGpio) + "/unexport", O_WRONLY, 0},
      {freq, O_WRONLY, EACCES},
      {freq, O_RDONLY, 0},
      // procfs lets root open for writing; the write itself fails (below).
      {"/proc/cpuinfo", O_RDWR, 0},
      {"/dev/mem", O_RDWR, 0},
      {"/dev/i2c-1", O_RDWR, 0},
      {"/dev/spidev0.0", O_RDWR, 0},
  };
  for (const char* name : {"base", "label", "ngpio"}) {
    cases.push_back({chip + name, O_WRONLY, EACCES});
    cases.push_back({chip + name, O_RDWR, EACCES});
    cases.push_back({chip + name, O_RDONLY, 0});
  }
  for (const char* name : {"value", "direction", "edge", "active_low"})
    cases.push_back({pin + name, O_RDWR, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
    EXPECT_EQ(open_error(c.path, c.flags), c.error);
  }
  EXPECT_EQ(write_error("/proc/cpuinfo", "x"), EIO);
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

  // A shared writable mapping of the registers needs /dev/mem open for writing.
  const int mem = os::open("/dev/mem", O_RDONLY);
  ASSERT_GE(mem, 0);
  EXPECT_EQ(os::map_page(mem, sim::register_page(sim::Area::gpio)), MAP_FAILED);
  EXPECT_EQ(errno, EACCES);
  os::close(mem);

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

TEST_F(SimulatedKernelFiles, ExportUnexportAndAttributeErrors) {
  const std::string exp = std::string(kGpio) + "/export";
  const std::string unexp = std::string(kGpio) + "/unexport";
  const std::string pin = std::string(kGpio) + "/gpio20";
  struct Step {
    std::string path;
    std::string text;
    int error;
  };
  const Step steps[] = {
      {unexp, "20", EINVAL},  // not exported
      {exp, "20", 0},
      {exp, "20\n", EBUSY},
      {exp, "54", EINVAL},  // outside the chip
      {exp, "-1", EINVAL},
      {exp, "twenty", EINVAL},
      {pin + "/direction", "sideways", EINVAL},
      {pin + "/value", "1", EPERM},  // an input has no value to set
      {pin + "/edge", "both", 0},
      {pin + "/edge", "up", EINVAL},
      {pin + "/edge", "none", 0},
      {pin + "/direction", "out", 0},
      {pin + "/edge", "rising", EIO},  // no interrupt on an output
      {pin + "/edge", "none", 0},
      {pin + "/value", "x", EINVAL},
      {pin + "/value", "1", 0},
      {pin + "/active_low", "x", EINVAL},
      {unexp, "20", 0},
      {pin + "/direction", "in", ENOENT},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path + " " + step.text);
    EXPECT_EQ(write_error(step.path, step.text), step.error);
  }
  EXPECT_TRUE(gpio_read_pin(20));
}

TEST_F(SimulatedKernelFiles, PinFolderComesAndGoesWithTheExport) {
  auto listed = [] {
    const auto names = os::list_dir(kGpio);
    return std::find(names.begin(), names.end(), "gpio21") != names.end();
  };
  EXPECT_FALSE(listed());
  EXPECT_FALSE(os::exists(std::string(kGpio) + "/gpio21"));
  ASSERT_EQ(write_error(std::string(kGpio) + "/export", "21"), 0);
  EXPECT_TRUE(listed());
  EXPECT_TRUE(os::exists(std::string(kGpio) + "/gpio21/value"));
  ASSERT_EQ(write_error(std::string(kGpio) + "/unexport", "21"), 0);
  EXPECT_FALSE(listed());
  EXPECT_FALSE(os::exists(std::string(kGpio) + "/gpio21"));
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
