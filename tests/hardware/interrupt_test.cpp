// Edge interrupts through the kernel: on the emulated boards their GPIO character device
// (sysfs where asked, or where the line is already exported), with the edge sampler
// module raising the line's interrupt.
#include <gtest/gtest.h>

#include <atomic>

#include "target.hpp"

namespace pinwork::hardware {
namespace {

using irqtest::eventually;
using irqtest::load;

constexpr int32_t kPin = 20;
std::atomic<int> g_routine_calls{0};

int32_t count_call(int32_t) {
  g_routine_calls.fetch_add(1);
  return 0;
}

// One edge of the given kind, waited for until the service has counted it; edges are
// driven one at a time so the kernel never merges two notifications into one.
bool edge_counted(const isr_t& isr, bool rising) {
  const uint32_t before = load(isr.int_cnt_raw);
  drive_input(kPin, !rising);
  drive_input(kPin, rising);
  return eventually([&] { return load(isr.int_cnt_raw) == before + 1; });
}

uint64_t edge_time(const isr_t& isr) { return gpio_int_last_edge(isr).timestamp_ns; }

struct Path {
  t_int_via via;
  t_int_path expected;
  const char* name;
};
constexpr Path kPaths[] = {{INT_VIA_ANY, INT_PATH_CHARDEV, "chardev"},
                           {INT_VIA_SYSFS, INT_PATH_SYSFS, "sysfs"}};

int_options_t options_for(const Path& path, t_int_edge edge, t_port_dir direction = INPUT) {
  int_options_t options;
  options.via = path.via;
  options.edge = edge;
  options.direction = direction;
  return options;
}

using HardwareInterrupt = OnBoard;

TEST_F(HardwareInterrupt, EdgesCountedRoutineOnlyWhileEnabledPinFreedOnRelease) {
  for (const Path& path : kPaths) {
    for (bool rising : {true, false}) {
      SCOPED_TRACE(std::string(path.name) + (rising ? " rising" : " falling"));
      g_routine_calls = 0;
      CollectedStdout out;
      gpio_set_INPUT(kPin);
      drive_input(kPin, !rising);
      isr_t isr;
      ASSERT_EQ(gpio_set_int_with(isr, kPin, count_call,
                                  options_for(path, rising ? INT_EDGE_RISING : INT_EDGE_FALLING)),
                0);
      EXPECT_EQ(isr.int_path, path.expected);
      EXPECT_EQ(sysfs_exported(kPin), path.expected == INT_PATH_SYSFS);
      ASSERT_TRUE(eventually([&] { return out.count("isr_handler running for GPIO20") == 1; }));

      EXPECT_TRUE(edge_counted(isr, rising)) << "not enabled yet: counted only";
      gpio_int_enable(isr);
      uint64_t previous = edge_time(isr);
      for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(edge_counted(isr, rising));
        const int_edge_t edge = gpio_int_last_edge(isr);
        EXPECT_GT(edge.timestamp_ns, previous);
        EXPECT_EQ(edge.seqno, static_cast<uint32_t>(n + 2));
        EXPECT_EQ(edge.rising, rising);
        previous = edge.timestamp_ns;
      }
      EXPECT_EQ(load(isr.int_cnt), 3u);
      gpio_int_disable(isr);
      EXPECT_TRUE(edge_counted(isr, rising));
      EXPECT_EQ(load(isr.int_cnt_raw), 5u) << "one count per edge, the other edge kind left out";
      EXPECT_EQ(load(isr.int_cnt), 3u);
      EXPECT_EQ(g_routine_calls, 3);

      EXPECT_EQ(gpio_int_release(isr), 0);
      EXPECT_FALSE(gpio_int_active(isr));
      EXPECT_FALSE(sysfs_exported(kPin));
      EXPECT_EQ(out.count("int Disable 20"), 1u);
    }
  }
}

// Both edges in one install: each edge arrives with its kind, in order.
TEST_F(HardwareInterrupt, BothEdgesArriveWithTheirKind) {
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    CollectedStdout out;
    gpio_set_INPUT(kPin);
    drive_input(kPin, false);
    isr_t isr;
    ASSERT_EQ(gpio_set_int_with(isr, kPin, count_call, options_for(path, INT_EDGE_BOTH)), 0);
    for (int n = 1; n <= 4; ++n) {
      const bool rising = n % 2 == 1;
      drive_input(kPin, rising);
      ASSERT_TRUE(eventually([&] { return load(isr.int_cnt_raw) == static_cast<uint32_t>(n); }));
      EXPECT_EQ(gpio_int_last_edge(isr).rising, rising) << n;
    }
    gpio_int_release(isr);
  }
}

// 200 rising edges, each waited for: every one is counted, on both paths.
TEST_F(HardwareInterrupt, TwoHundredEdgesInARowNoneLost) {
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    CollectedStdout out;
    gpio_set_INPUT(kPin);
    drive_input(kPin, false);
    isr_t isr;
    ASSERT_EQ(gpio_set_int_with(isr, kPin, count_call, options_for(path, INT_EDGE_RISING)), 0);
    ASSERT_EQ(isr.int_path, path.expected);
    gpio_int_enable(isr);
    for (uint32_t n = 1; n <= 200; ++n) {
      drive_input(kPin, true);
      ASSERT_TRUE(eventually([&] { return load(isr.int_cnt_raw) == n; })) << "edge " << n;
      drive_input(kPin, false);
    }
    EXPECT_EQ(load(isr.int_cnt), 200u);
    EXPECT_EQ(load(isr.int_cnt_lost), 0u);
    gpio_int_release(isr);
  }
}

// A pin the program drives itself (the demo's case): the kernel watches edges only on an
// input, so the line is requested as one and the pin then made an output through the
// registers; the GPIO block still finds the edges the program drives.
TEST_F(HardwareInterrupt, PinDrivenByTheProgramItselfStillInterrupts) {
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    CollectedStdout out;
    isr_t isr;
    ASSERT_EQ(gpio_set_int_with(isr, kPin, count_call, options_for(path, INT_EDGE_RISING, OUTPUT)),
              0);
    EXPECT_EQ(isr.int_path, path.expected);
    EXPECT_EQ(gpio_get_FSEL(kPin), 1);
    gpio_int_enable(isr);
    for (uint32_t n = 1; n <= 3; ++n) {
      gpio_write_pin(kPin, false);
      settle_levels();
      gpio_write_pin(kPin, true);
      ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == n; })) << "edge " << n;
    }
    gpio_int_release(isr);
    gpio_write_pin(kPin, false);
    gpio_set_INPUT(kPin);
  }
}

// A line exported through sysfs beforehand is busy for the character device: the install
// goes through sysfs instead and works; asked for the character device only, it fails.
TEST_F(HardwareInterrupt, LineExportedThroughSysfsFallsBack) {
  const std::string number = std::to_string(kPin + sysfs_chip_base());
  ASSERT_EQ(gpio_sysfs_write("/sys/class/gpio/export", number), 0);
  CollectedStdout out;
  int_options_t chardev_only;
  chardev_only.via = INT_VIA_CHARDEV;
  isr_t refused;
  EXPECT_EQ(gpio_set_int_with(refused, kPin, count_call, chardev_only), -1);

  gpio_set_INPUT(kPin);
  drive_input(kPin, false);
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, kPin, count_call, true, INPUT), 0);
  EXPECT_EQ(isr.int_path, INT_PATH_SYSFS);
  // The export failed (it was there), so the edge is the one the pin had: set it here.
  EXPECT_EQ(gpio_sysfs_write("/sys/class/gpio/gpio" + number + "/edge", "rising"), 0);
  EXPECT_TRUE(edge_counted(isr, true));
  gpio_int_release(isr);
  EXPECT_FALSE(sysfs_exported(kPin));
}

}  // namespace
}  // namespace pinwork::hardware
