// The errors the kernel's GPIO, procfs and memory files give, asked through the library's
// own file access: on the emulated boards their 6.1 kernels answer, and the simulated boards
// must answer the same, so a call that fails on a board fails there too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/kernel_file_errors.hpp"
#include "target.hpp"

namespace pinwork::hardware {
namespace {

using testing_support::open_error;
using testing_support::write_error;

constexpr int32_t kPin = 26;  // no other hardware test uses it
const std::string kGpio = "/sys/class/gpio";

// The pin's sysfs number, unexported first in case an earlier failed run left it.
class KernelFiles : public OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    number_ = std::to_string(kPin + sysfs_chip_base());
    write_error(kGpio + "/unexport", number_);
  }
  void TearDown() override {
    write_error(kGpio + "/unexport", number_);
    gpio_set_INPUT(kPin);
  }
  std::string pin_dir() const { return kGpio + "/gpio" + number_; }
  std::string number_;
};

TEST_F(KernelFiles, OpenModesFollowEachFilesAttributes) {
  ASSERT_EQ(write_error(kGpio + "/export", number_), 0);
  struct Case {
    std::string path;
    int flags;
    int error;
  };
  const std::string chip = kGpio + "/gpiochip" + std::to_string(sysfs_chip_base()) + "/";
  std::vector<Case> cases = {
      // export and unexport have no read side: any open for reading is refused.
      {kGpio + "/export", O_RDWR, EACCES},
      {kGpio + "/export", O_RDONLY, EACCES},
      {kGpio + "/export", O_WRONLY, 0},
      {kGpio + "/unexport", O_RDWR, EACCES},
      {kGpio + "/unexport", O_WRONLY, 0},
      // procfs lets root open for writing; the write itself fails (below).
      {"/proc/cpuinfo", O_RDWR, 0},
      {"/dev/mem", O_RDWR, 0},
  };
  for (const char* name : {"base", "label", "ngpio"}) {
    cases.push_back({chip + name, O_WRONLY, EACCES});
    cases.push_back({chip + name, O_RDWR, EACCES});
    cases.push_back({chip + name, O_RDONLY, 0});
  }
  for (const char* name : {"value", "direction", "edge", "active_low"})
    cases.push_back({pin_dir() + "/" + name, O_RDWR, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
    EXPECT_EQ(open_error(c.path, c.flags), c.error);
  }
  EXPECT_EQ(write_error("/proc/cpuinfo", "x"), EIO);
}

TEST_F(KernelFiles, SharedWritableRegisterMappingNeedsMemOpenForWriting) {
  const int mem = os::open("/dev/mem", O_RDONLY);
  ASSERT_GE(mem, 0);
  const uint32_t gpio_page = static_cast<uint32_t>(peripheral_base_page()) + 0x200;
  EXPECT_EQ(os::map_page(mem, gpio_page), MAP_FAILED);
  EXPECT_EQ(errno, EACCES);
  os::close(mem);
}

TEST_F(KernelFiles, ExportUnexportAndAttributeErrors) {
  const std::string exp = kGpio + "/export";
  const std::string unexp = kGpio + "/unexport";
  const std::string pin = pin_dir();
  struct Step {
    std::string path;
    std::string text;
    int error;
  };
  const Step steps[] = {
      {unexp, number_, EINVAL},  // not exported
      {exp, number_, 0},
      {exp, number_ + "\n", EBUSY},
      {exp, std::to_string(static_cast<int32_t>(target().lines) + sysfs_chip_base()),
       EINVAL},  // beyond the SoC's chip
      {exp, "-1", EINVAL},
      {exp, "twenty", EINVAL},
      {pin + "/direction", "in", 0},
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
      {unexp, number_, 0},
      {pin + "/direction", "in", ENOENT},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path + " " + step.text);
    EXPECT_EQ(write_error(step.path, step.text), step.error);
  }
  EXPECT_TRUE(gpio_read_pin(kPin));
}

TEST_F(KernelFiles, PinFolderComesAndGoesWithTheExport) {
  const std::string name = "gpio" + number_;
  auto listed = [&] {
    const auto names = os::list_dir(kGpio);
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_FALSE(listed());
  EXPECT_FALSE(os::exists(pin_dir()));
  ASSERT_EQ(write_error(kGpio + "/export", number_), 0);
  EXPECT_TRUE(listed());
  EXPECT_TRUE(os::exists(pin_dir() + "/value"));
  ASSERT_EQ(write_error(kGpio + "/unexport", number_), 0);
  EXPECT_FALSE(listed());
  EXPECT_FALSE(os::exists(pin_dir()));
}

}  // namespace
}  // namespace pinwork::hardware
