// The simulated boards' GPIO character devices: which chips each board has, in the
// kernel's order, with the line names of the board's device tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>

#include <pinwork/sim.hpp>
#include <string>
#include <vector>

#include "base/os.hpp"

namespace pinwork {
namespace {

struct ChipSeen {
  std::string label;
  uint32_t lines;
  std::string first_line;
};

std::vector<ChipSeen> chips() {
  std::vector<ChipSeen> seen;
  for (const std::string& name : os::list_dir("/dev")) {
    if (!name.starts_with("gpiochip")) continue;
    const int fd = os::open(("/dev/" + name).c_str(), O_RDWR);
    if (fd < 0) continue;
    gpiochip_info info{};
    gpio_v2_line_info line{};
    if (os::ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &info) == 0 &&
        os::ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &line) == 0)
      seen.push_back({info.label, info.lines, line.name});
    os::close(fd);
  }
  return seen;
}

TEST(SimulatedGpioChips, EachBoardHasItsChipsInRegistrationOrder) {
  struct Case {
    const char* board;
    std::vector<std::string> labels;
    uint32_t soc_lines;
    std::string soc_line0, expander_line0;
  };
  const std::vector<Case> cases = {
      {"pi2b", {"pinctrl-bcm2835"}, 54, "ID_SDA", ""},
      {"pi1b", {"pinctrl-bcm2835"}, 54, "SDA0", ""},
      {"pi3b", {"pinctrl-bcm2835", "raspberrypi-exp-gpio"}, 54, "ID_SDA", "BT_ON"},
      {"pi4b", {"pinctrl-bcm2711", "raspberrypi-exp-gpio"}, 58, "ID_SDA", "BT_ON"},
      {"pi5", {"pinctrl-rp1"}, 54, "ID_SDA", ""},
      // A machine that names no board has a chip with unnamed lines.
      {"bcm2835", {"pinctrl-bcm2835"}, 54, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    ASSERT_TRUE(sim::restart(c.board));
    const auto seen = chips();
    ASSERT_EQ(seen.size(), c.labels.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].label, c.labels[i]);
    EXPECT_EQ(seen[0].lines, c.soc_lines);
    EXPECT_EQ(seen[0].first_line, c.soc_line0);
    if (seen.size() > 1) {
      EXPECT_EQ(seen[1].lines, 8u);
      EXPECT_EQ(seen[1].first_line, c.expander_line0);
    }
  }
}

}  // namespace
}  // namespace pinwork
