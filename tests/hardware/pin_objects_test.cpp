// Pin objects on the board: an output switched through the registers and read back, and
// an edge watch on a pin the program drives itself, through the kernel's character device.
#include <gtest/gtest.h>

#include <atomic>

#include "target.hpp"

namespace pinwork::hardware {
namespace {

using irqtest::eventually;

constexpr unsigned kOutput = 21;
constexpr unsigned kWatched = 20;

using HardwarePinObjects = OnBoard;

TEST_F(HardwarePinObjects, OutputSetReadsBackAndIsAnInputOnceDestroyed) {
  {
    Result<OutputPin> pin = OutputPin::open(kOutput);
    ASSERT_TRUE(pin) << pin.error();
    EXPECT_EQ(gpio_get_FSEL(kOutput), 1);
    for (bool level : {true, false, true, false}) {
      pin->set(level);
      EXPECT_EQ(pin->level(), level);
      EXPECT_EQ(gpio_read_pin(kOutput), level);
    }
  }
  EXPECT_EQ(gpio_get_FSEL(kOutput), 0);
}

TEST_F(HardwarePinObjects, EdgeWatchSeesThePinTheProgramDrives) {
  CollectedStdout out;
  std::atomic<uint32_t> rising{0};
  int_options_t options;
  options.direction = OUTPUT;
  {
    Result<EdgeWatch> watch = EdgeWatch::open(
        kWatched, [&](const int_edge_t& edge) { rising += edge.rising ? 1 : 0; }, options);
    ASSERT_TRUE(watch) << watch.error();
    EXPECT_EQ(watch->path(), INT_PATH_CHARDEV);
    for (uint32_t n = 1; n <= 3; ++n) {
      gpio_write_pin(kWatched, false);
      settle_levels();
      gpio_write_pin(kWatched, true);
      ASSERT_TRUE(eventually([&] { return rising.load() == n; })) << "edge " << n;
    }
  }
  gpio_write_pin(kWatched, false);
  // The line went back to the kernel: a second watch gets it.
  Result<EdgeWatch> again = EdgeWatch::open(kWatched, {}, options);
  EXPECT_TRUE(again) << again.error();
}

}  // namespace
}  // namespace pinwork::hardware
