// The simulated Pi 5 family: its boards' files, the RP1 mapping windows, and the kernel's
// GPIO drivers (character device, sysfs) serving the RP1 lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>
#include <sys/mman.h>

#include <cstring>
#include <pinwork/sim.hpp>
#include <string>

#include "base/os.hpp"
#include "base/regs.hpp"

namespace pinwork {
namespace {

// Page numbers in units of 0x1000 bytes, as os::map_pages takes them: 0x1f000d0 is byte address
// 0x1f_000d0000, and 0x1f00098 is 0x1f_00098000, the address in the pwm-rp1 driver node's name
// below.
constexpr uint32_t kRp1Page = 0x1f000d0, kPwm0Page = 0x1f00098;

// The result of read_file is not checked, so a file that cannot be read compares as whatever
// read_file left in the empty string.
std::string file(const std::string& path) {
  std::string text;
  os::read_file(path, text);
  return text;
}

// The label of /dev/gpiochipN, empty when it does not open.
std::string chip_label(unsigned n) {
  // The info struct is zeroed first, so a failing ioctl also yields an empty label.
  const int fd = os::open(("/dev/gpiochip" + std::to_string(n)).c_str(), O_RDWR);
  if (fd < 0) return "";
  gpiochip_info info{};
  os::ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &info);
  os::close(fd);
  return info.label;
}

// Each test may switch on fault injection or change boards, so TearDown switches both injections
// off and restarts the default pi2b board before the next test.
class Pi5Family : public ::testing::Test {
 protected:
  void TearDown() override {
    sim::fail_mapping(sim::Area::rp1, false);
    sim::refuse_dev_mem(false);
    sim::restart("pi2b");
  }
};

// The RP1 chip's index and sysfs base depend on the board: pi5-early has it at /dev/gpiochip4 with
// sysfs base 399, while the others have it at gpiochip0 with base 571.
TEST_F(Pi5Family, EachBoardShowsItsFiles) {
  struct Case {
    const char* board;
    const char* revision;
    const char* model;
    const char* compatible;
    unsigned rp1_chip;
    int sysfs_base;
  };
  const Case cases[] = {
      {"pi5", "d04170", "Raspberry Pi 5 Model B Rev 1.0", "raspberrypi,5-model-b", 0, 571},
      {"pi5-early", "c04170", "Raspberry Pi 5 Model B Rev 1.0", "raspberrypi,5-model-b", 4, 399},
      {"cm5", "d04180", "Raspberry Pi Compute Module 5 Rev 1.0", "raspberrypi,5-compute-module", 0,
       571},
      {"pi500", "d04190", "Raspberry Pi 500 Rev 1.0", "raspberrypi,500", 0, 571},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    ASSERT_TRUE(sim::restart(c.board));
    EXPECT_NE(file("/proc/cpuinfo").find(std::string("Revision\t: ") + c.revision + "\n"),
              std::string::npos);
    // Device-tree string properties keep their terminating NUL, so each expected string gets '\0'
    // appended; compatible holds two such strings back to back.
    EXPECT_EQ(file("/proc/device-tree/model"), std::string(c.model) + '\0');
    EXPECT_EQ(file("/proc/device-tree/compatible"),
              std::string(c.compatible) + '\0' + "brcm,bcm2712" + '\0');
    // The chip is found by its label; the SoC's chips before it are other chips.
    EXPECT_EQ(chip_label(c.rp1_chip), "pinctrl-rp1");
    // This loop only runs on pi5-early, where gpiochip0 to gpiochip3 must carry other labels.
    for (unsigned n = 0; n < c.rp1_chip; ++n) EXPECT_NE(chip_label(n), "pinctrl-rp1") << n;
    const std::string sysfs_chip = "/sys/class/gpio/gpiochip" + std::to_string(c.sysfs_base);
    EXPECT_EQ(file(sysfs_chip + "/label"), "pinctrl-rp1\n");
    EXPECT_EQ(file(sysfs_chip + "/ngpio"), "54\n");
    // Boards of this family offer /dev/gpiomem0 in place of /dev/gpiomem.
    EXPECT_TRUE(os::exists("/dev/gpiomem0"));
    EXPECT_FALSE(os::exists("/dev/gpiomem"));
  }
  // The RP1 ranges: RP1 0xc0_40000000 is PCI 0, which is CPU 0x1f_00000000.
  const std::string rp1_ranges = file("/proc/device-tree/axi/pcie@120000/rp1/ranges");
  // 28 bytes are seven big-endian 32-bit cells; the first two cells of the RP1 ranges are the
  // 64-bit child address 0x000000c0 0x40000000.
  ASSERT_EQ(rp1_ranges.size(), 28u);
  EXPECT_EQ(rp1_ranges.substr(0, 8), std::string("\0\0\0\xc0\x40\0\0\0", 8));
  const std::string pcie_ranges = file("/proc/device-tree/axi/pcie@120000/ranges");
  ASSERT_EQ(pcie_ranges.size(), 28u);
  // Cells three and four of the PCIe ranges are the parent address 0x0000001f 0x00000000, that is
  // CPU 0x1f_00000000.
  EXPECT_EQ(pcie_ranges.substr(12, 8), std::string("\0\0\0\x1f\0\0\0\0", 8));
}

TEST_F(Pi5Family, MappingWindows) {
  ASSERT_TRUE(sim::restart("pi5"));
  struct Case {
    const char* device;
    uint32_t first, count;
    int error;          // 0: maps
    uint32_t rp1_word;  // the word of the RP1 block the mapping starts at
  };
  // rp1_word is the byte offset divided by 4: page 0x10 of gpiomem0 is byte 0x10000, so word
  // 0x4000, and page 0x20 past kRp1Page is byte 0x20000, so word 0x8000. Both windows are 0x30
  // pages long, so 0x20 + 0x11 = 0x31 pages is refused.
  const Case cases[] = {
      {"/dev/gpiomem0", 0, 0x30, 0, 0},
      {"/dev/gpiomem0", 0x10, 1, 0, 0x4000},  // SYS_RIO0
      {"/dev/gpiomem0", 0, 0x31, EINVAL, 0},  // beyond the 0x30000 bytes
      {"/dev/gpiomem0", 0x30, 1, EINVAL, 0},
      {"/dev/mem", kRp1Page, 0x30, 0, 0},
      {"/dev/mem", kRp1Page + 0x20, 0x10, 0, 0x8000},  // PADS_BANK0
      {"/dev/mem", kRp1Page + 0x20, 0x11, EINVAL, 0},
      {"/dev/mem", kPwm0Page, 2, EINVAL, 0},
      {"/dev/mem", 0x3F200, 1, EINVAL, 0},  // no BCM283x GPIO page
      {"/dev/mem", 0x20200, 1, EINVAL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.first));
    const int fd = os::open(c.device, O_RDWR | O_SYNC);
    ASSERT_GE(fd, 0);
    // errno is cleared first so that the check sees only what this mapping set.
    errno = 0;
    void* mapped = os::map_pages(fd, c.first, c.count);
    if (c.error) {
      EXPECT_EQ(mapped, MAP_FAILED);
      EXPECT_EQ(errno, c.error);
    } else {
      // A successful mapping returns the model's own storage, so gpiomem0 and /dev/mem at kRp1Page
      // reach the same words.
      EXPECT_EQ(mapped, sim::register_address(sim::Area::rp1, c.rp1_word));
    }
    os::close(fd);
  }
  EXPECT_EQ(sim::register_page(sim::Area::rp1), kRp1Page);
  EXPECT_EQ(sim::register_page(sim::Area::rp1_pwm), kPwm0Page);
  // Page 0 for the gpio area means this board has no BCM GPIO block.
  EXPECT_EQ(sim::register_page(sim::Area::gpio), 0u);

  // A descriptor not open for reading and writing cannot map; a failing area does not.
  int fd = os::open("/dev/gpiomem0", O_RDONLY);
  errno = 0;
  EXPECT_EQ(os::map_pages(fd, 0, 0x30), MAP_FAILED);
  EXPECT_EQ(errno, EACCES);
  os::close(fd);
  // With the area failing, even a descriptor open for reading and writing gets EINVAL.
  sim::fail_mapping(sim::Area::rp1, true);
  fd = os::open("/dev/gpiomem0", O_RDWR);
  errno = 0;
  EXPECT_EQ(os::map_pages(fd, 0, 0x30), MAP_FAILED);
  EXPECT_EQ(errno, EINVAL);
  os::close(fd);
  // A user who is not root: /dev/mem refuses, /dev/gpiomem0 still opens.
  sim::refuse_dev_mem(true);
  errno = 0;
  EXPECT_EQ(os::open("/dev/mem", O_RDWR), -1);
  EXPECT_EQ(errno, EACCES);
  fd = os::open("/dev/gpiomem0", O_RDWR);
  EXPECT_GE(fd, 0);
  os::close(fd);
}

TEST_F(Pi5Family, Pwm0KeepsItsWordsAndItsDriverNodeComesWithTheTree) {
  ASSERT_TRUE(sim::restart("pi5"));
  const std::string driver = "/sys/bus/platform/drivers/pwm-rp1/1f00098000.pwm";
  EXPECT_FALSE(os::exists(driver));
  const int fd = os::open("/dev/mem", O_RDWR | O_SYNC);
  auto* pwm = static_cast<volatile uint32_t*>(os::map_pages(fd, kPwm0Page, 1));
  ASSERT_NE(pwm, MAP_FAILED);
  // Each channel takes 0x10 bytes, so channel 3's CHAN_CTRL is word 0x014/4 + 12 = 17, which is
  // the word checked below.
  reg_store(pwm + 0x014 / 4 + 3 * 4, 0x109);  // CHAN_CTRL of channel 3
  reg_store(pwm + 0x020 / 4 + 3 * 4, 500);    // DUTY of channel 3
  reg_store(pwm + 0, 0x80000008);             // GLOBAL_CTRL
  ::testing::internal::CaptureStderr();
  // Word 0x40 is not modelled: the store is logged and not kept, so it reads back 0 below.
  reg_store(pwm + 0x100 / 4, 7);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("WRN sim: RP1 PWM0 store to unmodelled word 0x00100\n"), std::string::npos);
  EXPECT_EQ(sim::register_word(sim::Area::rp1_pwm, 0x014 / 4 + 12), 0x109u);
  EXPECT_EQ(sim::register_word(sim::Area::rp1_pwm, 0x020 / 4 + 12), 500u);
  EXPECT_EQ(sim::register_word(sim::Area::rp1_pwm, 0), 0x80000008u);
  EXPECT_EQ(sim::register_word(sim::Area::rp1_pwm, 0x100 / 4), 0u);
  os::close(fd);

  // The driver node only appears when the board's files enable PWM0, so the pi5 files are fetched,
  // changed and used to restart.
  sim::BoardFiles files;
  ASSERT_TRUE(sim::board_files("pi5", files));
  files.rp1_pwm0_enabled = true;
  sim::restart(files);
  EXPECT_TRUE(os::exists(driver));
}

}  // namespace
}  // namespace pinwork
