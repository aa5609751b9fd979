// What the simulated sysfs GPIO tree tells a test about itself: its writes and its chip.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>
#include <string>

#include "base/os.hpp"
#include "sim/sysfs_gpio.hpp"

namespace pinwork {
namespace {

// A soak sets pins up and down for hours: the record keeps the newest writes only.
TEST(SimulatedSysfsRecord, KeepsTheNewestWrites) {
  ASSERT_TRUE(sim::restart("pi2b"));
  constexpr size_t kCapacity = sim::SysfsGpio::kWriteCapacity;
  const int fd = os::open("/sys/class/gpio/unexport", O_WRONLY);
  ASSERT_GE(fd, 0);
  // None of these pins is exported: refused, but recorded all the same.
  for (size_t n = 0; n < kCapacity + 2; ++n) {
    const std::string number = std::to_string(n);
    os::write(fd, number.data(), number.size());
  }
  os::close(fd);
  const auto writes = sim::sysfs_gpio_writes();
  ASSERT_EQ(writes.size(), kCapacity);
  EXPECT_EQ(writes.front(), "/sys/class/gpio/unexport 2");
  EXPECT_EQ(writes.back(), "/sys/class/gpio/unexport " + std::to_string(kCapacity + 1));
}

TEST(SimulatedSysfsRecord, ChipBaseFollowsItsMove) {
  ASSERT_TRUE(sim::restart("pi2b"));
  const int32_t start = sim::sysfs_gpio_base();
  sim::set_sysfs_gpio_base(512);
  EXPECT_EQ(sim::sysfs_gpio_base(), 512);
  sim::set_sysfs_gpio_base(start);
  EXPECT_EQ(sim::sysfs_gpio_base(), start);
}

}  // namespace
}  // namespace pinwork
