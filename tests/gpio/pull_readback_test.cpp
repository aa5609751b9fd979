// gpio_get_PULL: read from the pad registers where the chip has them, remembered where not.
#include <gtest/gtest.h>

#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

namespace pinwork {
namespace {

// readable says whether the chip's pull can be read back. The two reset pulls are what
// gpio_get_PULL must report right after boot.
struct PullBoard {
  const char* name;
  bool readable;
  t_pull gpio3_at_reset;
  t_pull gpio20_at_reset;
};

// Makes gtest print the board name instead of raw bytes.
void PrintTo(const PullBoard& board, std::ostream* os) { *os << board.name; }

class PullReadback : public ::testing::TestWithParam<PullBoard> {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart(GetParam().name)); }
  // Later suites expect the default board, so the restart happens even after a failed test.
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_P(PullReadback, ResetValuesThenEachSetting) {
  const PullBoard& board = GetParam();
  EXPECT_EQ(gpio_pull_readable(), board.readable);
  EXPECT_EQ(gpio_get_PULL(3), board.gpio3_at_reset);
  EXPECT_EQ(gpio_get_PULL(20), board.gpio20_at_reset);
  const std::pair<t_pull, std::function<void()>> settings[] = {
      {PULL_UP, [] { gpio_set_PULLUP(20, true); }},
      {PULL_DOWN, [] { gpio_set_PULLDOWN(20, true); }},
      {PULL_OFF, [] { gpio_set_PULLUPORDOWN(20, false, false); }},
  };
  // After each setting, GPIO 20 must read it back and GPIO 21 must still read its reset pull. On
  // pi2b the value is remembered per GPIO rather than read from a register.
  for (const auto& [pull, set] : settings) {
    set();
    EXPECT_EQ(gpio_get_PULL(20), pull);
    EXPECT_EQ(gpio_get_PULL(21), board.gpio20_at_reset) << "a neighbour's pull changed";
  }
  // Numbers outside the SoC give PULL_UNKNOWN.
  EXPECT_EQ(gpio_get_PULL(-1), PULL_UNKNOWN);
  EXPECT_EQ(gpio_get_PULL(54), PULL_UNKNOWN);
}

INSTANTIATE_TEST_SUITE_P(Boards, PullReadback,
                         ::testing::Values(PullBoard{"pi2b", false, PULL_UNKNOWN, PULL_UNKNOWN},
                                           PullBoard{"pi4b", true, PULL_UP, PULL_DOWN},
                                           PullBoard{"pi5", true, PULL_DOWN, PULL_DOWN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PullReadbackBcm2711, ReadsWhatAnotherWriterStored) {
  ASSERT_TRUE(sim::restart("pi4b"));
  // GPIO 17's field in the second pull word: 01 is up, whoever wrote it.
  gpio_reg_write(58, 1u << 2, false, false);
  EXPECT_EQ(gpio_get_PULL(17), PULL_UP);
  EXPECT_EQ(gpio_get_PULL(16), PULL_OFF);
  sim::restart("pi2b");
}

TEST(PullReadbackRemembered, ForgottenAtARestart) {
  ASSERT_TRUE(sim::restart("pi2b"));
  gpio_set_PULLUP(5, true);
  EXPECT_EQ(gpio_get_PULL(5), PULL_UP);
  // The restart forgets the remembered pull. "pi1b" has no readable pull registers, so GPIO 5
  // reads unknown.
  ASSERT_TRUE(sim::restart("pi1b"));
  EXPECT_EQ(gpio_get_PULL(5), PULL_UNKNOWN);
  sim::restart("pi2b");
}

}  // namespace
}  // namespace pinwork
