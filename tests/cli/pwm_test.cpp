// pwm, servo and blink on the simulated board.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

class CliPwm : public testing::Test {
 protected:
  // Edges recorded by earlier tests are cleared, so each test sees only its own transitions.
  void SetUp() override { sim::clear_edges(); }
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliPwm, HardwarePwmProgramsTheChannelAndReturns) {
  // Hardware PWM on GPIO19 uses channel 1, whose range and data sit at words 8 and 9. The pin's
  // function code 2 is ALT5.
  auto result = run_cli({"pwm", "19", "--hw", "--range", "1000", "--value", "250"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_EQ(sim::register_word(sim::Area::pwm, 8), 1000u);  // PWM1RNG
  EXPECT_EQ(sim::register_word(sim::Area::pwm, 9), 250u);   // PWM1DAT
  EXPECT_EQ(sim::pin_function(19), 2u);                     // ALT5
}

TEST_F(CliPwm, SoftwarePwmRunsForItsTimeAndLeavesThePinLow) {
  auto result = run_cli({"pwm", "17", "--value", "500", "--for", "0.2"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  // Without options, software PWM runs at 50 Hz with a range of 1000.
  EXPECT_NE(result.out.find("PWM on GPIO17 (software): 50 Hz, value 500 of 1000"),
            std::string::npos);
  EXPECT_FALSE(sim::edges(17).empty());
  // After the command returns, this polls up to 200 × 10 ms = 2 s for the pin to settle low.
  for (int tries = 0; tries < 200 && sim::pin_level(17); ++tries) wait_milliseconds(10);
  EXPECT_FALSE(sim::pin_level(17));
}

// However long its period, the thread ends as soon as the command's time is up.
TEST_F(CliPwm, SlowSoftwarePwmStopsAtOnce) {
  // The command runs on another thread so that a hang ends in the 30 s wait, not a stuck test. A
  // frequency of 0.01 Hz gives the 100 s period.
  auto running = std::async(std::launch::async, [] {
    return run_cli({"pwm", "17", "--freq", "0.01", "--value", "500", "--for", "0.1"});
  });
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "a 100 s period held the command";
  auto result = running.get();
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_FALSE(sim::pin_level(17));
}

TEST_F(CliPwm, ServoHoldsItsAngle) {
  auto result = run_cli({"servo", "15", "90", "--for", "0.1"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_NE(result.out.find("servo on header pin 15 at 90 degrees"), std::string::npos);
  // The servo's pulses land on GPIO22, which is behind header pin 15.
  EXPECT_FALSE(sim::edges(22).empty());  // header pin 15
}

TEST_F(CliPwm, BlinkSwitchesTheStatusLed) {
  auto result = run_cli({"blink", "--times", "3", "--period", "4"});
  EXPECT_EQ(result.status, cli::kOk);
  int rising = 0;
  // Adding the levels counts the rising edges on the status LED's GPIO47: three blinks give three
  // highs, and the pin ends low.
  for (const auto& edge : sim::edges(47)) rising += edge.level;
  EXPECT_EQ(rising, 3);
  EXPECT_FALSE(sim::pin_level(47));
}

TEST_F(CliPwm, BlinkRefusesWhereTheLedIsBehindTheExpander) {
  // --sim pi3b selects a board whose status LED is behind an expander. The command refuses before
  // any pin changes, so no edges are recorded at all.
  auto result = run_cli({"--sim", "pi3b", "blink", "--times", "3", "--period", "4"});
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.err, "pinwork blink: this board's status LED is not on a GPIO of the SoC\n");
  EXPECT_TRUE(sim::edges().empty());
}

TEST_F(CliPwm, RefusalsAndUsageErrors) {
  auto no_hw = run_cli({"pwm", "17", "--hw"});
  EXPECT_EQ(no_hw.status, cli::kFailed);
  // The refusal lists the only channels this board has. A servo on header pin 2, which is 5V, also
  // fails rather than being a usage error.
  EXPECT_EQ(no_hw.err, "pinwork pwm: GPIO17 has no hardware PWM (only 18 and 19)\n");
  EXPECT_EQ(run_cli({"servo", "2", "0"}).status, cli::kFailed);

  // The cases are: no pin, GPIO 54, frequency 0, range 1, a non-numeric value, a negative time, a
  // missing angle, angle 181, header pin 41 and zero blinks.
  const std::vector<std::string> usage[] = {
      {"pwm"},
      {"pwm", "54"},
      {"pwm", "17", "--freq", "0"},
      {"pwm", "17", "--range", "1"},
      {"pwm", "17", "--value", "x"},
      {"pwm", "17", "--for", "-1"},
      {"servo", "15"},
      {"servo", "15", "181"},
      {"servo", "41", "0"},
      {"blink", "--times", "0"},
  };
  for (const auto& args : usage) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(run_cli(args).status, cli::kUsage);
  }

  // Out-of-range times and frequencies are refused when parsed, with one line each.
  const std::pair<std::vector<std::string>, std::string> bounded[] = {
      {{"pwm", "17", "--freq", "0.001"}, "0.001 is not a frequency from 0.01 to 600000"},
      {{"pwm", "17", "--freq", "1e-300"}, "1e-300 is not a frequency from 0.01 to 600000"},
      {{"pwm", "17", "--freq", "inf"}, "inf is not a frequency from 0.01 to 600000"},
      {{"pwm", "17", "--freq", "1e308"}, "1e308 is not a frequency from 0.01 to 600000"},
      {{"pwm", "17", "--freq", "nan"}, "nan is not a frequency from 0.01 to 600000"},
      {{"pwm", "17", "--for", "nan"}, "nan is not a number of seconds from 0 to 1000000"},
      {{"pwm", "17", "--for", "inf"}, "inf is not a number of seconds from 0 to 1000000"},
      {{"servo", "15", "0", "--for", "1e300"},
       "1e300 is not a number of seconds from 0 to 1000000"},
  };
  // The bounds catch tiny, huge, infinite and NaN inputs when they are parsed. Each must give one
  // stderr line naming the allowed range, and no output.
  for (const auto& [args, refusal] : bounded) {
    SCOPED_TRACE(testing::PrintToString(args));
    auto result = run_cli(args);
    EXPECT_EQ(result.status, cli::kUsage);
    EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
