// Edge interrupts through the kernel's sysfs GPIO files: on the emulated Pi 2 the real
// export, edge and value files, with the edge sampler module raising the line's interrupt.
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

using HardwareInterrupt = OnBoard;

TEST_F(HardwareInterrupt, EdgesCountedRoutineOnlyWhileEnabledPinUnexportedOnRelease) {
  for (bool rising : {true, false}) {
    SCOPED_TRACE(rising ? "rising" : "falling");
    g_routine_calls = 0;
    CollectedStdout out;
    gpio_set_INPUT(kPin);
    drive_input(kPin, !rising);
    isr_t isr;
    ASSERT_EQ(gpio_set_int(isr, kPin, count_call, rising, INPUT), 0);
    EXPECT_TRUE(sysfs_exported(kPin));
    ASSERT_TRUE(eventually([&] { return out.count("isr_handler running for GPIO20") == 1; }));

    EXPECT_TRUE(edge_counted(isr, rising)) << "not enabled yet: counted only";
    gpio_int_enable(isr);
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(edge_counted(isr, rising));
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

}  // namespace
}  // namespace pinwork::hardware
