/*
 * Drives the free-function GPIO layer against the simulator and checks the effects on raw register
 * words, simulated pin levels, pull codes, the edge log and captured log lines, rather than
 * trusting the library's own getters alone. The areas covered are function select, levels, pulls,
 * edge detection, alternate functions and PWM pin modes, header pins, the status LED, and
 * refusals. PinControl tests each start from a freshly restarted "pi2b" simulator with an empty
 * edge log. PinControlOnEachBoard tests run once per entry of kBoards. A test that unmaps the area
 * or raises the log level relies on the next SetUp, or on LOG_RestoreLevel, to put things back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "gpio/boards.hpp"
#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::log_texts;
using testing_support::OnEachBoard;

// Snapshot of gpio-area words 0 through 41 inclusive, 42 words in all. Tests compare it before and
// after refused calls to show that no register was written.
std::vector<uint32_t> gpio_words() {
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i <= 41; ++i) words.push_back(sim::register_word(sim::Area::gpio, i));
  return words;
}

// Word 16 of the gpio area: the edge test shows one bit per GPIO there, set on a detected edge and
// cleared by writing 1 to it.
uint32_t gpeds0() { return sim::register_word(sim::Area::gpio, 16); }

class PinControl : public ::testing::Test {
 protected:
  // The ASSERT aborts the test if the board cannot be booted. The edge log is emptied so that edge
  // counts below begin at zero.
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::clear_edges();
  }
};

TEST_F(PinControl, OutputLevelsThroughSetAndClear) {
  gpio_set_OUTPUT(17);
  EXPECT_EQ(gpio_get_FSEL(17), 1);
  gpio_write_pin(17, true);
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_TRUE(gpio_read_pin(17));
  // The set and clear words are write-only: they read back as 0.
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 7), 0u);
  gpio_write_pin(17, false);
  EXPECT_FALSE(gpio_read_pin(17));
  // The level is written while GPIO 40 is still an input, so it is latched and only appears once
  // the pin drives. Its bit in word 14 is 40 - 32 = 8, that is 0x100.
  gpio_write_pin(40, true);  // the second word of the family
  gpio_set_OUTPUT(40);
  EXPECT_TRUE(gpio_read_pin(40));
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 14) & 0x100u, 0x100u);
  // Three edges: the rise and fall on 17, then a single edge for 40. The level latched before 40
  // drove shows up once, not twice.
  auto edges = sim::edges();
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[0].gpio, 17u);
  EXPECT_TRUE(edges[0].level);
  EXPECT_FALSE(edges[1].level);
  EXPECT_EQ(edges[2].gpio, 40u);
  EXPECT_LE(edges[0].time_ns, edges[1].time_ns);
}

TEST_F(PinControl, InputFollowsOutsideDriveThenItsPull) {
  gpio_set_INPUT(22);
  sim::set_input(22, true);
  EXPECT_TRUE(gpio_read_pin(22));
  sim::set_input(22, false);
  EXPECT_FALSE(gpio_read_pin(22));
  // With no outside drive the level follows the pull. The simulator's pull codes, as this test
  // reads them, are 2 for up, 1 for down and 0 for none.
  sim::release_input(22);
  gpio_set_PULLUP(22, true);
  EXPECT_EQ(sim::pin_pull(22), 2u);
  EXPECT_TRUE(gpio_read_pin(22));
  gpio_set_PULLDOWN(22, true);
  EXPECT_EQ(sim::pin_pull(22), 1u);
  EXPECT_FALSE(gpio_read_pin(22));
  // Turning the pull-up off leaves no pull at all, even though the last setting made was
  // pull-down.
  gpio_set_PULLUP(22, false);
  EXPECT_EQ(sim::pin_pull(22), 0u);
  // The sequence leaves the control and clock registers at rest, other pins untouched.
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 37), 0u);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 38), 0u);
  // GPIO 23 was never touched, so 1 is its reset pull on this board.
  EXPECT_EQ(sim::pin_pull(23), 1u);
  // An output ignores outside drive.
  gpio_set_OUTPUT(23);
  gpio_write_pin(23, false);
  sim::set_input(23, true);
  EXPECT_FALSE(gpio_read_pin(23));
}

// GPIO 22 watches rising edges and 27 falling ones. The enable bits land in word 19 for rising and
// word 22 for falling, one bit per GPIO.
TEST_F(PinControl, EdgeDetectionFlagsEventsUntilCleared) {
  gpio_set_INPUT(22);
  gpio_set_INPUT(27);
  sim::set_input(22, false);
  sim::set_input(27, true);
  gpio_set_edge_rising(22, true);
  gpio_set_edge_falling(27, true);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 19), 1u << 22);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 22), 1u << 27);
  // Driving 22 low again is no change and records nothing. 27 going from high to low is its
  // falling edge.
  sim::set_input(22, false);
  sim::set_input(27, false);
  EXPECT_EQ(gpeds0(), 1u << 27);
  sim::set_input(22, true);
  EXPECT_EQ(gpeds0(), (1u << 22) | (1u << 27));
  // Only bit 27 is written, so only 27's flag clears, and 22's flag stays set.
  gpio_reg_write(16, 1u << 27, false, false);  // write 1 to clear
  EXPECT_EQ(gpeds0(), 1u << 22);
  gpio_set_edge_rising(22, false);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 19), 0u);
  // With rising detection off and the old flag cleared, a fresh low-to-high on 22 must leave the
  // status word at 0.
  gpio_reg_write(16, 1u << 22, false, false);
  sim::set_input(22, false);
  sim::set_input(22, true);
  EXPECT_EQ(gpeds0(), 0u);
}

class PinControlOnEachBoard : public OnEachBoard {};

TEST_P(PinControlOnEachBoard, AlternateFunctionsAndPinModes) {
  // The argument to gpio_set_ALT is not the function-select code: 0 ends up as code 7.
  gpio_set_ALT(17, 0);
  EXPECT_EQ(gpio_get_FSEL(17), 7) << "code 0 selects ALT3, not input";
  gpio_set_PINMODE(17, ALT5);
  EXPECT_EQ(gpio_get_FSEL(17), 2);
  // Each PWM-capable pin gets its own function code: 12 takes 4, 18 takes 2 and 53 takes 5. Pins
  // 16 and 19 share select words with these pins and must keep code 0.
  gpio_set_PINMODE(12, PWMHW);
  gpio_set_PINMODE(18, PWMHW);
  gpio_set_PINMODE(53, PWMHW);
  EXPECT_EQ(gpio_get_FSEL(12), 4);
  EXPECT_EQ(gpio_get_FSEL(18), 2);
  EXPECT_EQ(gpio_get_FSEL(53), 5);
  EXPECT_EQ(gpio_get_FSEL(16), 0) << "neighbours keep their function";
  EXPECT_EQ(gpio_get_FSEL(19), 0);
  const auto before = gpio_words();
  // None of these modes can be applied to 17. PWMHW is refused for lack of a hardware channel.
  // PWMSW and 11 are not pin modes to gpio_set_PINMODE at all. Each call logs one line and writes
  // nothing.
  auto output = capture([] {
    gpio_set_PINMODE(17, PWMHW);
    gpio_set_PINMODE(17, PWMSW);
    gpio_set_PINMODE(17, 11);
  });
  EXPECT_EQ(log_texts(output.err),
            (std::vector<std::string>{"gpio_set_PINMODE: GPIO17 portfkt:8 cannot be set to PWM",
                                      "gpio_set_PINMODE: GPIO17 portfkt:9 mode not defined",
                                      "gpio_set_PINMODE: GPIO17 portfkt:11 mode not defined"}));
  EXPECT_EQ(gpio_words(), before);
}

TEST_F(PinControl, DebugLinesNameTheOperation) {
  // The debug level makes every call log one line. Booleans are printed as TRUE or FALSE. The
  // level is restored before the checks so that it does not leak into later tests.
  LOG_SetLevel(LOG_DEBUG);
  auto output = capture([] {
    gpio_set_INPUT(5);
    gpio_set_OUTPUT(5);
    gpio_set_ALT(5, 4);
    gpio_set_edge_rising(5, true);
    gpio_set_edge_falling(5, false);
    gpio_set_PULLUPORDOWN(5, true, false);
  });
  LOG_RestoreLevel();
  EXPECT_EQ(
      log_texts(output.err),
      (std::vector<std::string>{
          "gpio_set_INPUT: GPIO5", "gpio_set_OUTPUT: GPIO5", "gpio_set_ALT: GPIO5 AltFunc:4",
          "gpio_set_edge_rising: GPIO5 enable: TRUE", "gpio_set_edge_falling: GPIO5 enable: FALSE",
          "gpio_set_PULLUPORDOWN: GPIO5 TRUE FALSE"}));
}

TEST_P(PinControlOnEachBoard, HeaderPinsAndStatusLed) {
  gpio_set_OUTPUT(14);
  gpio_set_OUTPUT(17);
  // Header pin 8 maps to a negative code and pin 2 has no GPIO, so neither write reaches a pin.
  // GPIO 14 stays low even though it is an output.
  hdrpin_write(8, true);  // a bus pin (-14)
  hdrpin_write(2, true);  // 5V
  EXPECT_FALSE(sim::pin_level(14));
  hdrpin_write(11, true);
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_TRUE(hdrpin_read(11));
  EXPECT_FALSE(hdrpin_read(8));
  // 41 is past the 40-pin header, so the read gives false.
  EXPECT_FALSE(hdrpin_read(41));
  // Each board has its own status LED GPIO. It has to be made an output before LED_Status can
  // drive it.
  const unsigned led = GetParam().status_led;
  ASSERT_EQ(rpi_status_led(), led);
  gpio_set_OUTPUT(led);
  LED_Status(true);
  EXPECT_TRUE(sim::pin_level(led));
  LED_Status(false);
  EXPECT_FALSE(sim::pin_level(led));
}

// Every mutator, and gpio_read_pin, must log exactly "<name>: invalid GPIO <n>" and print nothing
// on stdout. The pull-up and pull-down helpers log under gpio_set_PULLUPORDOWN, the function they
// pass through.
TEST_F(PinControl, NumbersOutsideTheSocAreRefusedWithoutTouchingAnyPin) {
  struct Op {
    const char* name;
    std::function<void(int32_t)> call;
  };
  const Op ops[] = {
      {"gpio_set_INPUT", [](int32_t g) { gpio_set_INPUT(g); }},
      {"gpio_set_OUTPUT", [](int32_t g) { gpio_set_OUTPUT(g); }},
      {"gpio_set_ALT", [](int32_t g) { gpio_set_ALT(g, 4); }},
      {"gpio_set_PINMODE", [](int32_t g) { gpio_set_PINMODE(g, OUTPUT); }},
      {"gpio_write_pin", [](int32_t g) { gpio_write_pin(g, true); }},
      {"gpio_read_pin", [](int32_t g) { EXPECT_FALSE(gpio_read_pin(g)); }},
      {"gpio_set_regbit", [](int32_t g) { gpio_set_regbit(19, g, true, true); }},
      {"gpio_set_PULLUPORDOWN", [](int32_t g) { gpio_set_PULLUPORDOWN(g, true, true); }},
      {"gpio_set_PULLUPORDOWN", [](int32_t g) { gpio_set_PULLUP(g, true); }},
      {"gpio_set_PULLUPORDOWN", [](int32_t g) { gpio_set_PULLDOWN(g, true); }},
      {"gpio_set_edge_rising", [](int32_t g) { gpio_set_edge_rising(g, true); }},
      {"gpio_set_edge_falling", [](int32_t g) { gpio_set_edge_falling(g, true); }},
  };
  gpio_set_OUTPUT(0);  // 54 and 64 would wrap onto GPIO 0's bits
  gpio_set_OUTPUT(10);
  const auto before = gpio_words();
  sim::clear_edges();
  LOG_SetLevel(LOG_DEBUG);
  for (const Op& op : ops) {
    // -1 lies below the range, 54 is the first number past the last valid GPIO 53, and 63, 64 and
    // 1000 lie further out.
    for (int32_t gpio : {-1, 54, 63, 64, 1000}) {
      auto output = capture([&] { op.call(gpio); });
      EXPECT_EQ(log_texts(output.err),
                std::vector<std::string>{std::string(op.name) + ": invalid GPIO " +
                                         std::to_string(gpio)});
      EXPECT_EQ(output.out, "");
    }
  }
  LOG_RestoreLevel();
  EXPECT_EQ(gpio_words(), before);
  // Pulls are not among the snapshot words, so the reset pulls of 0 (up) and 10 (down) are checked
  // on their own.
  EXPECT_EQ(sim::pin_pull(0), 2u);
  EXPECT_EQ(sim::pin_pull(10), 1u);
  EXPECT_TRUE(sim::edges().empty());
  // gpio_get_FSEL gives 0 for numbers outside the SoC.
  EXPECT_EQ(gpio_get_FSEL(54), 0);
  EXPECT_EQ(gpio_get_FSEL(-1), 0);
}

TEST_F(PinControl, UnmappedAreaGivesValidationMessagesOnly) {
  // The area is unmapped and the test never remaps it. The next test's SetUp restart brings it
  // back.
  rpi_mmap_close();
  auto output = capture([] {
    gpio_set_OUTPUT(17);
    gpio_write_pin(17, true);
    EXPECT_FALSE(gpio_read_pin(17));
    EXPECT_EQ(gpio_get_FSEL(17), 0);
  });
  for (const auto& text : log_texts(output.err))
    EXPECT_EQ(text.rfind("valid_gpio_regidx: not initialized or regidx not valid: ", 0), 0u)
        << text;
  // The four calls give five lines, so at least one call is refused twice by the register-index
  // check.
  EXPECT_EQ(log_texts(output.err).size(), 5u);
  EXPECT_FALSE(sim::pin_level(17));
}

// One instance per board, named by board_label.
INSTANTIATE_TEST_SUITE_P(Boards, PinControlOnEachBoard,
                         ::testing::ValuesIn(testing_support::kBoards),
                         testing_support::board_label);

}  // namespace
}  // namespace pinwork
