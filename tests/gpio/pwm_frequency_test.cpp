/*
 * Checks how pwm_SetFrequency splits a requested output frequency into a clock divisor and a
 * range, with oscillator / divisor / range meant to match the request. The results are verified by
 * reading the clock and PWM words back independently. GPIO_Setup programs the chosen values.
 * Frequencies no divisor can reach are refused with the nearest one that can be. The single PWM
 * clock is shared between two channels, and pwm_SetClock clamps out-of-range divisors. TearDown
 * restarts "pi2b" because tests switch boards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::log_texts;

// Word indices in the PWM and clock areas used by this file.
constexpr uint32_t kPwmCtl = 0, kRange1 = 4, kData1 = 5, kRange2 = 8, kClockCtl = 40,
                   kClockDiv = 41;

uint32_t pwm_word(uint32_t index) { return sim::register_word(sim::Area::pwm, index); }
uint32_t clk_word(uint32_t index) { return sim::register_word(sim::Area::clock, index); }

// What the channel puts out, read back from the registers alone.
double output_from_registers(double oscillator, uint32_t range_index) {
  // The divisor's integer part sits in bits 12 to 23. For 0x5A000000 | 384 << 12 this gives 384,
  // and 19.2e6 / 384 / range is the output.
  const uint32_t divisor = clk_word(kClockDiv) >> 12 & 0xFFF;
  return oscillator / divisor / pwm_word(range_index);
}

class PwmFrequency : public ::testing::Test {
 protected:
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(PwmFrequency, ClockAndRangeTogetherGiveTheAskedFrequency) {
  const std::pair<const char*, double> boards[] = {{"pi2b", 19.2e6}, {"pi4b", 54e6}};
  for (const auto& [board, oscillator] : boards) {
    for (double hz : {1000.0, 50.0, 1.0, 1234.5, 25000.0, 100000.0}) {
      SCOPED_TRACE(std::string(board) + " " + std::to_string(hz));
      ASSERT_TRUE(sim::restart(board));
      GPIO_struct_t pin;
      GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
      double output = 0;
      ASSERT_TRUE(pwm_SetFrequency(pin, hz, output));
      ASSERT_TRUE(GPIO_Setup(pin));
      // Within 0.1% of the request, and exactly the value pwm_SetFrequency reported.
      EXPECT_NEAR(output_from_registers(oscillator, kRange1), hz, hz * 0.001);
      EXPECT_DOUBLE_EQ(output_from_registers(oscillator, kRange1), output);
      EXPECT_TRUE(clk_word(kClockCtl) & 0x10) << "clock enabled";
      // Low frequencies use a large range rather than a large divisor, so duty can be set finely.
      if (hz == 50.0) {
        EXPECT_GE(pwm_word(kRange1), 10000u) << "fine duty steps";
      }
    }
  }
}

TEST_F(PwmFrequency, DutyKeepsItsShareOfTheNewRange) {
  ASSERT_TRUE(sim::restart("pi2b"));
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  pwm_SetStruct(pin, 0, 600000.0, 1000, 250);
  double output = 0;
  ASSERT_TRUE(pwm_SetFrequency(pin, 1000.0, output));
  ASSERT_TRUE(GPIO_Setup(pin));
  // 25% of 1000 is kept as 25% of the new range. 1000 Hz on 19.2e6 uses divisor 32 and range 600,
  // so duty becomes 150.
  EXPECT_EQ(pwm_word(kRange1), 600u);
  EXPECT_EQ(pwm_word(kData1), 150u);
}

TEST_F(PwmFrequency, WhatNoClockCanGiveIsRefusedWithTheNearest) {
  ASSERT_TRUE(sim::restart("pi2b"));
  GPIO_struct_t pin, software;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  GPIO_SetStruct(software, PWMSW, 1, 23, "soft", 0);
  double output = -1;
  const auto refused = capture([&] {
    EXPECT_FALSE(pwm_SetFrequency(pin, 2e6, output));
    // 19.2e6 / 32 / 2 = 300000, the fastest output there is. For 170000 the nearest is 19.2e6 / 56
    // / 2 = 171428.57, logged as 171429.
    EXPECT_EQ(output, 300000.0) << "the oscillator over the smallest divisor and two steps";
    EXPECT_FALSE(pwm_SetFrequency(pin, 170000.0, output));
    EXPECT_FALSE(pwm_SetFrequency(pin, std::nan(""), output));
    EXPECT_FALSE(pwm_SetFrequency(pin, 0, output));
    // A PWMSW pin is refused outright, because only hardware channels have a clock to set.
    EXPECT_FALSE(pwm_SetFrequency(software, 100, output));
  });
  EXPECT_EQ(log_texts(refused.err),
            (std::vector<std::string>{
                "pwm_SetFrequency: GPIO18 cannot run at 2e+06 Hz, nearest 300000 Hz",
                "pwm_SetFrequency: GPIO18 cannot run at 170000 Hz, nearest 171429 Hz",
                "pwm_SetFrequency: GPIO18 cannot run at nan Hz",
                "pwm_SetFrequency: GPIO18 cannot run at 0 Hz",
                "pwm_SetFrequency: GPIO23 is no hardware PWM channel"}));
  EXPECT_EQ(clk_word(kClockCtl), 0u) << "nothing programmed";
}

// Both channels count the one PWM clock: a second channel takes the first one's divisor.
TEST_F(PwmFrequency, SecondChannelKeepsTheClockOfTheRunningOne) {
  ASSERT_TRUE(sim::restart("pi2b"));
  GPIO_struct_t first, second;
  GPIO_SetStruct(first, PWMHW, 1, 19, "first", 0);
  GPIO_SetStruct(second, PWMHW, 2, 18, "second", 0);
  double output = 0;
  // The range word follows the GPIO, not the channel argument. GPIO 19 lands in kRange2 and GPIO
  // 18 in kRange1.
  ASSERT_TRUE(pwm_SetFrequency(first, 1000.0, output));
  ASSERT_TRUE(GPIO_Setup(first));
  const uint32_t divisor = clk_word(kClockDiv);
  // 50 Hz has to be reached through the range alone, on the divisor already running for 1000 Hz.
  ASSERT_TRUE(pwm_SetFrequency(second, 50.0, output));
  ASSERT_TRUE(GPIO_Setup(second));
  EXPECT_EQ(clk_word(kClockDiv), divisor);
  EXPECT_NEAR(output_from_registers(19.2e6, kRange2), 1000.0, 1.0);
  EXPECT_NEAR(output_from_registers(19.2e6, kRange1), 50.0, 0.05);
  EXPECT_EQ(pwm_word(kPwmCtl) & 0x0101u, 0x0101u) << "both channels enabled";

  // On the shared divisor 32 the fastest output is 19.2e6 / 32 / 2 = 300000, so 250000 cannot be
  // met.
  const auto refused = capture([&] { EXPECT_FALSE(pwm_SetFrequency(second, 250000.0, output)); });
  EXPECT_EQ(log_texts(refused.err),
            std::vector<std::string>{"pwm_SetFrequency: GPIO18 cannot run at 250000 Hz, nearest "
                                     "300000 Hz on the clock the other channel runs on"});
}

TEST_F(PwmFrequency, ClockDivisorOutsideItsRangeIsClampedWithAWarning) {
  ASSERT_TRUE(sim::restart("pi2b"));
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  // A counter clock of 1000 Hz needs 19.2e6 / 1000 = 19200. That is above the top divisor 4095, so
  // it is clamped there.
  pwm_SetStruct(pin, 0, 1000.0, 1024, 0);
  const auto clamped = capture([&] { pwm_SetClock(pin); });
  EXPECT_EQ(log_texts(clamped.err),
            std::vector<std::string>{
                "pwm_SetClock: GPIO18 counter clock of 1000 Hz needs divisor 19200, clamped to "
                "4095"});
  EXPECT_EQ(clk_word(kClockDiv), 0x5A000000u | 4095u << 12);
}

}  // namespace
}  // namespace pinwork
