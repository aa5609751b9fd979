// The simulated kernel's GPIO drivers on an RP1 board: a character-device request or a
// sysfs export sets the pin up as pinctrl-rp1 does.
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

constexpr uint32_t kFuncselMask = 0x1f, kFuncselRio = 5;
constexpr uint32_t kPde = 1u << 2, kPue = 1u << 3, kIe = 1u << 6, kOd = 1u << 7;

class Rp1KernelLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi5"));
    chip_ = os::open("/dev/gpiochip0", O_RDWR);
    ASSERT_GE(chip_, 0);
  }
  void TearDown() override {
    os::close(chip_);
    sim::restart("pi2b");
  }
  // A request for GPIO 17 with these flags; its descriptor, or -errno.
  int request(uint64_t flags, bool value = false) {
    gpio_v2_line_request req{};
    req.offsets[0] = 17;
    req.num_lines = 1;
    std::strcpy(req.consumer, "test");
    req.config.flags = flags;
    if (value) {
      req.config.num_attrs = 1;
      req.config.attrs[0].mask = 1;
      req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
      req.config.attrs[0].attr.values = 1;
    }
    return os::ioctl(chip_, GPIO_V2_GET_LINE_IOCTL, &req) == 0 ? req.fd : -errno;
  }
  // The events waiting on a request, read without blocking.
  int events(int line) {
    int count = 0;
    gpio_v2_line_event event;
    struct pollfd waiting = {line, POLLIN, 0};
    while (os::poll(&waiting, 1, 0) == 1 && os::read(line, &event, sizeof event) == sizeof event)
      ++count;
    return count;
  }
  int chip_ = -1;
};

TEST_F(Rp1KernelLines, AnOutputRequestMakesTheLineASysRioOutputThatStaysDrivenWhenReleased) {
  // The pad's output is disabled first, to see the driver enable it.
  const int mem = os::open("/dev/gpiomem0", O_RDWR);
  auto* window = static_cast<volatile uint32_t*>(os::map_pages(mem, 0, 0x30));
  ASSERT_NE(window, MAP_FAILED);
  reg_store(window + (0x20000 + 4 + 4 * 17 + 0x2000) / 4, kOd);  // pad of GPIO 17, SET alias
  ASSERT_TRUE(sim::rp1_words(17).pad & kOd);
  os::close(mem);
  const int line = request(GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_UP, true);
  ASSERT_GE(line, 0);
  sim::Rp1Words words = sim::rp1_words(17);
  EXPECT_EQ(words.ctrl & kFuncselMask, kFuncselRio);
  EXPECT_EQ(words.pad & (kIe | kOd | kPue | kPde), kIe | kPue);
  EXPECT_TRUE(words.oe);
  EXPECT_TRUE(words.out);
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_EQ(sim::pin_function(17), 1u);
  gpio_v2_line_values values{0, 1};
  ASSERT_EQ(os::ioctl(line, GPIO_V2_LINE_SET_VALUES_IOCTL, &values), 0);
  EXPECT_FALSE(sim::rp1_words(17).out);
  values = {1, 1};
  ASSERT_EQ(os::ioctl(line, GPIO_V2_LINE_SET_VALUES_IOCTL, &values), 0);
  os::close(line);
  // Raspberry Pi's kernels keep a released output driven.
  EXPECT_TRUE(sim::rp1_words(17).oe);
  EXPECT_TRUE(sim::pin_level(17));
}

TEST_F(Rp1KernelLines, EdgesReachARequestOnlyWhileThePinIsSysRio) {
  const int line = request(GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN |
                           GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING);
  ASSERT_GE(line, 0);
  EXPECT_FALSE(sim::rp1_words(17).oe);
  EXPECT_EQ(sim::pin_pull(17), 1u);
  sim::set_input(17, true);
  sim::set_input(17, false);
  EXPECT_EQ(events(line), 2);
  // Another function takes the pin: RP1 raises no interrupt for it.
  const int mem = os::open("/dev/gpiomem0", O_RDWR);
  auto* io = static_cast<volatile uint32_t*>(os::map_pages(mem, 0, 1));
  ASSERT_NE(io, MAP_FAILED);
  reg_store(io + (8 * 17 + 4) / 4, 0);  // CTRL: a0
  sim::set_input(17, true);
  sim::set_input(17, false);
  EXPECT_EQ(events(line), 0);
  EXPECT_EQ(sim::edges(17).size(), 4u);  // the recorder sees the pin all the same
  os::close(mem);
  os::close(line);
}

TEST_F(Rp1KernelLines, SysfsExportUsesTheRp1Lines) {
  auto write = [](const std::string& path, const std::string& text) {
    const int fd = os::open(path.c_str(), O_WRONLY);
    const bool done =
        fd >= 0 && os::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    os::close(fd);
    return done;
  };
  ASSERT_TRUE(write("/sys/class/gpio/export", "588"));  // 571 + 17
  ASSERT_TRUE(write("/sys/class/gpio/gpio588/direction", "high"));
  sim::Rp1Words words = sim::rp1_words(17);
  EXPECT_EQ(words.ctrl & kFuncselMask, kFuncselRio);
  EXPECT_TRUE(words.oe);
  EXPECT_TRUE(words.out);
  ASSERT_TRUE(write("/sys/class/gpio/gpio588/value", "0"));
  EXPECT_FALSE(sim::pin_level(17));
  ASSERT_TRUE(write("/sys/class/gpio/gpio588/direction", "in"));
  sim::set_input(17, true);
  std::string value;
  ASSERT_TRUE(os::read_file("/sys/class/gpio/gpio588/value", value));
  EXPECT_EQ(value, "1\n");
  EXPECT_FALSE(sim::rp1_words(17).oe);
}

}  // namespace
}  // namespace pinwork
