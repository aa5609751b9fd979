/*
 * These tests run the library's interactive and timing self-tests on a simulated Pi 2 and check
 * what they print and which level changes they leave on the pins. The tests cover the toggle loop,
 * the mapping speed test, the per-pin test driven by return presses, the all-pins walk, a failing
 * PWM test and the status LED blink. Output is captured, standard input is fed from a StdinPipe,
 * and sim::edges records each pin's level changes. The fixture clears those records after
 * restarting, so each test counts only the edges it caused.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "support/capture.hpp"
#include "support/stdin_pipe.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::lines_of;
using testing_support::log_texts;
using testing_support::StdinPipe;

class SelfTests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::clear_edges();
  }
};

// Counts the lines that start with prefix. rfind(prefix, 0) == 0 is a starts-with test.
size_t count_lines(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t count = 0;
  for (const auto& line : lines) count += line.rfind(prefix, 0) == 0;
  return count;
}

TEST_F(SelfTests, ToggleTestToggles) {
  struct Case {
    uint64_t samples;
    size_t edges;
  };
  // Each sample gives one high and one low edge, so 1000 samples give 2000 edges. With 0 samples
  // the pin is still set high and low once, leaving two edges.
  for (const Case& c : {Case{1000, 2000}, Case{0, 2}}) {
    sim::clear_edges();
    auto output = capture([&] { GPIO_Toggle_Test(17, c.samples); });
    EXPECT_EQ(output.err, "");
    const auto lines = lines_of(output.out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("GPIO_ShowStruct: GPIO Toggle TEST Port_Dir:OUTPUT", 0), 0u);
    // The mask 0x00020000 is bit 17 of the first level word.
    EXPECT_EQ(lines[4], "Start with " + std::to_string(c.samples) +
                            " samples, GPIO17 Pin:11 Mask:0x00020000 idxofs_1Bit:0x00)");
    EXPECT_TRUE(std::regex_match(
        lines[5], std::regex("End: " + testing_support::kLogStamp + R"( \(\d+\.\d{3}MHz\))")))
        << lines[5];
    const auto edges = sim::edges(17);
    EXPECT_EQ(edges.size(), c.edges);
    // The last edge is low, so the loop leaves the pin off.
    EXPECT_FALSE(edges.back().level);
  }
}

TEST_F(SelfTests, ToggleAndSpeedTestsNeedTheArea) {
  auto bad_pin = capture([] { GPIO_Toggle_Test(-1, 5); });
  EXPECT_EQ(bad_pin.out, "Can not initialize GPIO-1\n");
  auto speed = capture(mmap_speed_test);
  EXPECT_TRUE(std::regex_match(speed.out, std::regex("mem:  \\d+ms\nmmap: \\d+ms\n"))) << speed.out;

  // With the mapping closed, both tests log one refusal on standard error and print nothing.
  rpi_mmap_close();
  auto toggle = capture([] { GPIO_Toggle_Test(17, 5); });
  EXPECT_EQ(toggle.out, "");
  EXPECT_EQ(log_texts(toggle.err),
            std::vector<std::string>{"GPIO_Toggle_Test: GPIO area not mapped, GPIO17"});
  auto unmapped_speed = capture(mmap_speed_test);
  EXPECT_EQ(unmapped_speed.out, "");
  EXPECT_EQ(log_texts(unmapped_speed.err),
            std::vector<std::string>{"mmap_speed_test: GPIO area not mapped"});
}

TEST_F(SelfTests, PinTestSwitchesAtEachReturn) {
  // Five returns give four alternating switches, starting high, plus the prompt for the next pin.
  StdinPipe input("\n\n\n\n\n");
  auto output = capture([] { GPIO_Test(11); });
  EXPECT_EQ(output.out,
            "Test HWPin: 11  GPIO: 17\n"
            "  for setting Pin to HIGH, pls. push <CR> button\n"
            "  for setting Pin to LOW,  pls. push <CR> button\n"
            "  for setting Pin to HIGH, pls. push <CR> button\n"
            "  for setting Pin to LOW,  pls. push <CR> button\n"
            "Test next PIN, pls. push <CR> button\n"
            "\n");
  const auto edges = sim::edges(17);
  ASSERT_EQ(edges.size(), 4u);
  for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].level, i % 2 == 0);
}

TEST_F(SelfTests, PinTestEndsAtTheEndOfInput) {
  // The single return switches the pin high. Reading the next line hits end of input, so the test
  // stops after one edge.
  StdinPipe input("\n");
  auto output = capture([] { GPIO_Test(11); });
  EXPECT_EQ(output.out,
            "Test HWPin: 11  GPIO: 17\n"
            "  for setting Pin to HIGH, pls. push <CR> button\n"
            "  for setting Pin to LOW,  pls. push <CR> button\n"
            "\n");
  EXPECT_EQ(sim::edges(17).size(), 1u);
}

TEST_F(SelfTests, PinTestOnAPinWithoutGpio) {
  // Connector pin 2 is the 5 V supply, so there is no GPIO to test and no input is read.
  StdinPipe input("");
  auto output = capture([] { GPIO_Test(2); });
  EXPECT_EQ(output.out, "GPIO_Test: can not Map HWPin:2 to valid GPIO num\n\n");
}

TEST_F(SelfTests, AllPinsTestCoversThePlainGpioPinsOfTheConnector) {
  struct Case {
    const char* board;
    size_t pins;
  };
  for (const Case& c : {Case{"pi1b", 8}, Case{"pi2b", 17}}) {
    ASSERT_TRUE(sim::restart(c.board));
    // 85 returns, 5 per pin, are enough for the 17 pins of the larger connector. The Pi 1 B covers
    // only 8 plain GPIO pins.
    StdinPipe input(std::string(5 * 17, '\n'));
    auto output = capture(GPIO_Test_All);
    EXPECT_EQ(output.err, "") << c.board;
    EXPECT_EQ(count_lines(lines_of(output.out), "Test HWPin: "), c.pins) << c.board;
  }
  StdinPipe nothing("");
  auto output = capture(GPIO_Test_All);
  // The suite is now on the last board of the loop. With no input, the walk ends during the first
  // pin.
  EXPECT_EQ(count_lines(lines_of(output.out), "Test HWPin: "), 1u) << "stops at the end of input";
}

TEST_F(SelfTests, PwmTestReportsAFailedSetup) {
  // GPIO -1 leaves the descriptor uninitialized, so setup fails and both the cause and the test's
  // failure are logged.
  auto output = capture([] { GPIO_PWM_Test(-1, true); });
  EXPECT_EQ(log_texts(output.err),
            (std::vector<std::string>{"GPIO_Setup: GPIO_struct is not initialized",
                                      "GPIO_PWM_Test: GPIO-1 Init has failed"}));
  EXPECT_EQ(output.out, "");
}

TEST_F(SelfTests, StatusLedBlinksTenTimes) {
  auto output = capture(GPIO_PIN_TOGGLE_TEST);
  const auto lines = lines_of(output.out);
  // Two opening lines, three lines per blink (high, low, blank) for 10 blinks, and a closing line:
  // 33 lines. Round 1 starts at 2 + 9 * 3 = 29.
  ASSERT_EQ(lines.size(), 2u + 10 * 3 + 1);
  EXPECT_EQ(lines[0], "Start of GPIO_PIN_TOGGLE_TEST (Let the Status-LED blink 10 times)");
  EXPECT_EQ(lines[1], "Set GPIO47 to OUTPUT");
  EXPECT_EQ(lines[2], " 10. Set StatusLED (GPIO47) to 1");
  EXPECT_EQ(lines[3], " 10. Set StatusLED (GPIO47) to 0");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[29], "  1. Set StatusLED (GPIO47) to 1");
  EXPECT_EQ(lines[32], "End of GPIO_PIN_TOGGLE_TEST");
  // GPIO 47 idles high on its pull-up; becoming an output with a low latch pulls it down.
  auto edges = sim::edges(47);
  // One falling edge when the pin becomes an output, then 10 rises and 10 falls. Odd indices are
  // the high edges.
  ASSERT_EQ(edges.size(), 21u);
  EXPECT_FALSE(edges[0].level);
  for (size_t i = 1; i < edges.size(); ++i) EXPECT_EQ(edges[i].level, i % 2 == 1);
}

}  // namespace
}  // namespace pinwork
