// Pin functions, levels, pulls, descriptors and wires on every board of the matrix.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "boards/board_matrix.hpp"

namespace pinwork {
namespace {

using testing_support::OnMatrixBoard;

constexpr s_port_flags flag(t_port_flags f) { return s_port_flags{1} << f; }

class PinsOnEachBoard : public OnMatrixBoard {};

TEST_P(PinsOnEachBoard, FunctionAndLevelRoundTrip) {
  // Reset functions differ (RP1 starts its pins without one): neighbours keep theirs.
  const uint8_t fsel16 = gpio_get_FSEL(16), fsel18 = gpio_get_FSEL(18);
  // The output latch and the read-back must agree in both directions before the pin is turned into
  // an input.
  gpio_set_OUTPUT(17);
  EXPECT_EQ(gpio_get_FSEL(17), 1);
  EXPECT_EQ(sim::pin_function(17), 1u);
  gpio_write_pin(17, true);
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_TRUE(gpio_read_pin(17));
  gpio_write_pin(17, false);
  EXPECT_FALSE(sim::pin_level(17));
  EXPECT_FALSE(gpio_read_pin(17));
  // The latch is left high on purpose: the input reads that follow must show the outside drive,
  // not this value.
  gpio_write_pin(17, true);
  gpio_set_INPUT(17);
  EXPECT_EQ(gpio_get_FSEL(17), 0);
  EXPECT_EQ(sim::pin_function(17), 0u);
  sim::set_input(17, false);
  EXPECT_FALSE(gpio_read_pin(17)) << "an input follows its outside drive, not its last output";
  sim::set_input(17, true);
  EXPECT_TRUE(gpio_read_pin(17));
  EXPECT_EQ(gpio_get_FSEL(16), fsel16);
  EXPECT_EQ(gpio_get_FSEL(18), fsel18);

  const auto edges = sim::edges(17);
  // Five level changes: the writes give high, low and high, then the outside drive gives low and
  // high, so the even-numbered edges are high.
  ASSERT_EQ(edges.size(), 5u);
  for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].level, i % 2 == 0) << i;
}

TEST_P(PinsOnEachBoard, PullsDecideAFloatingInput) {
  gpio_set_INPUT(22);
  struct Step {
    void (*program)(int32_t);
    uint32_t pull;
    bool level;
  };
  // Pull codes are 0 off, 1 down and 2 up. Each step replaces the previous pull; with no pull, the
  // floating input reads low.
  const Step steps[] = {
      {[](int32_t g) { gpio_set_PULLUP(g, true); }, 2, true},
      {[](int32_t g) { gpio_set_PULLDOWN(g, true); }, 1, false},
      {[](int32_t g) { gpio_set_PULLUP(g, true); }, 2, true},
      {[](int32_t g) { gpio_set_PULLUP(g, false); }, 0, false},
      {[](int32_t g) { gpio_set_PULLUPORDOWN(g, true, false); }, 1, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].program(22);
    EXPECT_EQ(sim::pin_pull(22), steps[i].pull);
    EXPECT_EQ(gpio_read_pin(22), steps[i].level);
  }
  gpio_set_PULLUP(23, true);
  EXPECT_EQ(sim::pin_pull(22), 1u) << "a neighbour's pull leaves the pin's alone";
  // An outside drive overrides the pull until released.
  sim::set_input(22, true);
  EXPECT_TRUE(gpio_read_pin(22));
  sim::release_input(22);
  // Once the drive is released, the pull-down from the last step decides the level again.
  EXPECT_FALSE(gpio_read_pin(22));
}

TEST_P(PinsOnEachBoard, DescriptorsSetUpAndSwitchWithTheirPolarity) {
  GPIO_struct_t plain, reversed, input;
  GPIO_SetStruct(plain, OUTPUT, 1, 17, "plain", 0);
  // Reversed polarity inverts the level for the logical state: switching to true drives GPIO27
  // low, and switching to false drives it high.
  GPIO_SetStruct(reversed, OUTPUT, 2, 27, "reversed", flag(ReversePOLARITY));
  GPIO_SetStruct(input, INPUT, 3, 23, "in", flag(PullUP));
  ASSERT_TRUE(plain.initok && reversed.initok && input.initok);
  EXPECT_EQ(plain.HWPin, 11);
  EXPECT_EQ(reversed.HWPin, 13);
  ASSERT_TRUE(GPIO_Setup(plain));
  ASSERT_TRUE(GPIO_Setup(reversed));
  ASSERT_TRUE(GPIO_Setup(input));
  EXPECT_EQ(sim::pin_function(17), 1u);
  EXPECT_EQ(sim::pin_function(27), 1u);
  EXPECT_EQ(sim::pin_function(23), 0u);
  EXPECT_EQ(sim::pin_pull(23), 2u);
  EXPECT_TRUE(sim::pin_level(23));
  sim::clear_edges();

  GPIO_Switch(plain, true);
  GPIO_Switch(reversed, false);  // unchanged state: nothing is written
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_TRUE(plain.State);
  GPIO_Switch(reversed, true);
  EXPECT_FALSE(sim::pin_level(27));
  EXPECT_TRUE(reversed.State);
  GPIO_Switch(reversed, false);
  EXPECT_TRUE(sim::pin_level(27));
  GPIO_Switch(plain, false);
  EXPECT_FALSE(sim::pin_level(17));
  const auto edges = sim::edges();
  // Only three edges: GPIO17 high, GPIO27 back high, GPIO17 low. Switching the reversed pin to
  // true adds none.
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].gpio, 17u);
  EXPECT_EQ(edges[1].gpio, 27u);
  EXPECT_TRUE(edges[1].level);
  EXPECT_EQ(edges[2].gpio, 17u);
}

TEST_P(PinsOnEachBoard, WireCarriesAnOutputToAnInput) {
  ASSERT_TRUE(sim::connect(5, 6));
  gpio_set_INPUT(6);
  gpio_set_PULLDOWN(6, true);
  gpio_set_OUTPUT(5);
  for (bool level : {true, false, true}) {
    gpio_write_pin(5, level);
    // The pull-down on GPIO6 only matters before GPIO5 drives; after that the input follows the
    // output.
    EXPECT_EQ(gpio_read_pin(6), level);
  }
  EXPECT_TRUE(sim::wire_conflicts().empty());
  // The input's edges are recorded as the output's are.
  EXPECT_EQ(sim::edges(6).size(), sim::edges(5).size());
  // Two outputs at different levels fight: the net reads low.
  gpio_set_OUTPUT(6);
  gpio_write_pin(6, false);
  EXPECT_EQ(sim::wire_conflicts(), (std::vector<unsigned>{5, 6}));
  // With the outputs at high and low, the net reads low and both pins are listed as a conflict.
  EXPECT_FALSE(gpio_read_pin(5));
  sim::disconnect(5, 6);
  // After the wire is removed, GPIO5 reads its own last output again, the high written at the end
  // of the loop.
  EXPECT_TRUE(gpio_read_pin(5));
  EXPECT_TRUE(sim::wire_conflicts().empty());
}

// Runs each test once per board of the matrix.
INSTANTIATE_ON_MATRIX_BOARDS(PinsOnEachBoard);

}  // namespace
}  // namespace pinwork
