// Edge interrupts and the self-tests that need no one at a terminal, on every board of the
// matrix.
#include <gtest/gtest.h>

#include <mutex>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

#include "boards/board_matrix.hpp"
#include "bus/interrupt_fixture.hpp"
#include "support/capture.hpp"

namespace pinwork {
namespace {

using irqtest::CapturedStdout;
using irqtest::eventually;
using irqtest::load;
using testing_support::OnMatrixBoard;

class InterruptsOnEachBoard : public OnMatrixBoard {};

class SelfTestsOnEachBoard : public OnMatrixBoard {
 protected:
  void TearDown() override { selftest_stop(false); }
};

int32_t times_ten(int32_t gpio) { return gpio * 10; }

TEST_P(InterruptsOnEachBoard, RisingEdgeThroughTheCharacterDevice) {
  CapturedStdout out;
  sim::set_input(22, false);
  isr_t isr;
  ASSERT_EQ(gpio_set_int(isr, 22, times_ten, true, INPUT), 0);
  EXPECT_EQ(isr.int_path, INT_PATH_CHARDEV);
  EXPECT_EQ(sim::pin_function(22), 0u);
  gpio_int_enable(isr);
  sim::set_input(22, true);
  ASSERT_TRUE(eventually([&] { return load(isr.rslt) == 220; }));
  sim::set_input(22, false);  // a falling edge is not watched
  sim::set_input(22, true);
  ASSERT_TRUE(eventually([&] { return load(isr.int_cnt) == 2; }));
  EXPECT_EQ(load(isr.int_cnt_raw), 2u);
  EXPECT_TRUE(gpio_int_last_edge(isr).rising);
  gpio_int_release(isr);
  EXPECT_FALSE(gpio_int_active(isr));
  EXPECT_EQ(isr.int_path, INT_PATH_NONE);
}

// The routine notes the kind of each edge it serves.
std::mutex g_kinds_mutex;
std::vector<bool> g_kinds;
isr_t* g_record = nullptr;

int32_t note_kind(int32_t) {
  std::lock_guard lock(g_kinds_mutex);
  g_kinds.push_back(g_record->edge_rising);
  return 0;
}

std::vector<bool> kinds_seen() {
  std::lock_guard lock(g_kinds_mutex);
  return g_kinds;
}

// Both edges of an input driven over a wire by another pin's output, with a pull-down
// that holds the line low before the output drives it.
TEST_P(InterruptsOnEachBoard, BothEdgesOfAWiredPin) {
  CapturedStdout out;
  {
    std::lock_guard lock(g_kinds_mutex);
    g_kinds.clear();
  }
  ASSERT_TRUE(sim::connect(5, 6));
  isr_t isr;
  g_record = &isr;
  int_options_t options;
  options.edge = INT_EDGE_BOTH;
  options.bias = INT_BIAS_PULL_DOWN;
  ASSERT_EQ(gpio_set_int_with(isr, 6, note_kind, options), 0);
  EXPECT_EQ(sim::pin_pull(6), 1u);
  EXPECT_FALSE(gpio_read_pin(6));
  gpio_int_enable(isr);
  gpio_set_OUTPUT(5);
  for (bool level : {true, false, true, false}) gpio_write_pin(5, level);
  ASSERT_TRUE(eventually([] { return kinds_seen().size() == 4; }));
  EXPECT_EQ(kinds_seen(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(load(isr.int_cnt_lost), 0u);
  gpio_int_release(isr);
}

TEST_P(SelfTestsOnEachBoard, ToggleTestLeavesItsPinLow) {
  auto output = testing_support::capture([] { GPIO_Toggle_Test(17, 1000); });
  EXPECT_EQ(output.err, "");
  const auto lines = testing_support::lines_of(output.out);
  ASSERT_EQ(lines.size(), 6u) << output.out;
  EXPECT_EQ(lines[4], "Start with 1000 samples, GPIO17 Pin:11 Mask:0x00020000 idxofs_1Bit:0x00)");
  const auto edges = sim::edges(17);
  EXPECT_EQ(edges.size(), 2000u);
  EXPECT_FALSE(sim::pin_level(17));
}

// The interrupt self-test serves an edge on GPIO 22 and ends on a stop request.
TEST_P(SelfTestsOnEachBoard, InterruptSelfTestServesAnEdge) {
  CapturedStdout out;
  std::thread self_test(gpio_int_test);
  const auto printed = [&](const std::string& part) {
    return eventually([&] { return out.text().find(part) != std::string::npos; });
  };
  const bool first_pass = printed("loopcnt:   1");
  if (first_pass) sim::set_input(22, true);
  const bool served = first_pass && printed("my_isr fired for GPIO22");
  selftest_stop(true);
  self_test.join();
  EXPECT_TRUE(served) << out.text();
  EXPECT_EQ(out.lines().back(), "INT main end   on GPIO22");
}

// The servo self-test drives its three servos until it is asked to stop.
TEST_P(SelfTestsOnEachBoard, ServoSelfTestDrivesItsPins) {
  CapturedStdout out;
  std::thread self_test(SERVO_Test);
  const bool driven = eventually([] {
    for (unsigned gpio : {22u, 23u, 24u})
      if (sim::edges(gpio).size() < 4) return false;
    return true;
  });
  selftest_stop(true);
  self_test.join();
  EXPECT_TRUE(driven);
  for (unsigned gpio : {22u, 23u, 24u}) EXPECT_EQ(sim::pin_function(gpio), 1u) << gpio;
  EXPECT_NE(out.text().find("SERVO_Test: control loop"), std::string::npos);
}

INSTANTIATE_ON_MATRIX_BOARDS(InterruptsOnEachBoard);
INSTANTIATE_ON_MATRIX_BOARDS(SelfTestsOnEachBoard);

}  // namespace
}  // namespace pinwork
