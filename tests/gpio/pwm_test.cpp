/*
 * Checks the PWM building blocks. The integer helpers for high time and value wrapping are covered
 * first. pwm_SetStruct derives period and high time. pwm_Write feeds the data words, and
 * pwm_SetClock programs the divisor while keeping PWMCTL. The simulated status and clock registers
 * have their own write rules, and the two hardware channels are set up independently. pwm_Setup's
 * refusals come last. Pwm tests start from a fresh "pi2b"; the PwmArithmetic tests need no
 * simulator.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::lines_of;
using testing_support::log_texts;

uint32_t pwm_word(uint32_t index) { return sim::register_word(sim::Area::pwm, index); }
uint32_t clk_word(uint32_t index) { return sim::register_word(sim::Area::clock, index); }

class Pwm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
};

TEST(PwmArithmetic, DutyCycle) {
  struct Case {
    uint32_t period, value, range, expected;
  };
  // The result is period * value / (range - 1), with the product kept to 32 bits and halves
  // rounded to even. For example 20000 * 500 / 999 = 10010.01 gives 10010, and 100000 * 50000
  // wraps to 705032704, which divided by 1000 gives 705033. A range of 1 gives 0.
  for (const Case& c :
       {Case{20000, 500, 1000, 10010}, Case{20000, 999, 1000, 20000}, Case{20000, 0, 1000, 0},
        Case{20000, 7, 1, 0}, Case{2, 512, 1024, 1}, Case{1, 1, 3, 0},  // 0.5 goes to the even 0
        Case{3, 1, 3, 2},                                               // 1.5 goes to the even 2
        Case{100000, 50000, 1001, 705033},  // the product wraps at 32 bits
        Case{10, 1, 0, 4294967286u}})       // a range of 0 divides by -1
    EXPECT_EQ(pwm_CalcDutyCycle(c.period, c.value, c.range), c.expected)
        << c.period << " " << c.value << " " << c.range;
}

TEST(PwmArithmetic, LimitValueWraps) {
  struct Case {
    uint32_t value, range, expected;
  };
  // The value is taken modulo the range, so a value equal to the range becomes 0. A range of 0
  // always gives 0.
  for (const Case& c : {Case{999, 1000, 999}, Case{1000, 1000, 0}, Case{1500, 1000, 500},
                        Case{5, 0, 0}, Case{0, 0, 0}, Case{3, 1, 0}})
    EXPECT_EQ(pwm_LimitValue(c.value, c.range), c.expected) << c.value << " " << c.range;
}

TEST_F(Pwm, SetStructDerivesPeriodAndHighTime) {
  struct Case {
    double freq;
    uint32_t range, value, period, high;
  };
  // The period in µs is 1e6 / freq truncated, so 3 Hz gives 333333. Frequencies of 0, 2e6 and 1e12
  // give period 0. The high time is computed from the unlimited value: 1500 gives 20000 * 1500 /
  // 999 = 30030.
  for (const Case& c : {Case{50.0, 1000, 500, 20000, 10010}, Case{3.0, 1000, 0, 333333, 0},
                        Case{0.0, 1000, 500, 0, 0}, Case{1e12, 1000, 500, 0, 0},
                        Case{2000000.0, 1000, 999, 0, 0}, Case{50.0, 1000, 1500, 20000, 30030},
                        Case{50.0, 1, 0, 20000, 0}, Case{50.0, 0, 0, 20000, 0}}) {
    GPIO_struct_t s;
    GPIO_SetStruct(s, PWMSW, 1, 22, "pwm", 0);
    pwm_SetStruct(s, 3, c.freq, c.range, c.value);
    EXPECT_EQ(s.PWM.pwm_period_us, c.period) << c.freq;
    EXPECT_EQ(s.PWM.pwm_dutycycle_us, c.high) << c.freq;
    EXPECT_EQ(s.PWM.value, c.value) << "stored unlimited";
    EXPECT_EQ(s.PWM.pwm_mode, 3);
    // pwm_SetStruct only prepares the struct and leaves it stopped.
    EXPECT_TRUE(s.pwm_stop);
  }
}

TEST_F(Pwm, WriteLimitsTheValueAndFeedsTheDataRegister) {
  GPIO_struct_t sw;
  GPIO_SetStruct(sw, PWMSW, 1, 22, "sw", 0);
  // 1200 wraps to 200 against the default range of 1000. Its high time is 20000 * 200 / 999 =
  // 4004.
  pwm_Write(sw, 1200);
  EXPECT_EQ(sw.PWM.value, 200u);
  EXPECT_EQ(sw.PWM.pwm_dutycycle_us, 4004u);
  GPIO_struct_t hw18, hw19;
  GPIO_SetStruct(hw18, PWMHW, 1, 18, "hw18", 0);
  GPIO_SetStruct(hw19, PWMHW, 2, 19, "hw19", 0);
  pwm_Write(hw18, 1030);
  pwm_Write(hw19, 77);
  // A hardware channel's default range is evidently 1024, since 1030 wraps to 6. Each channel's
  // value goes to its own data word.
  EXPECT_EQ(pwm_word(5), 6u);
  EXPECT_EQ(pwm_word(9), 77u);
}

TEST_F(Pwm, ClockDivisorFromTheCounterFrequency) {
  struct Case {
    double freq;
    uint32_t divisor;
  };
  // The divisor is 19.2e6 / freq, kept between 32 and 4095. 50000 Hz gives 384 and 1000 Hz clamps
  // to 4095. A frequency of 0, a negative one or a huge one falls back to 32.
  for (const Case& c : {Case{0.0, 32}, Case{600000.0, 32}, Case{1e12, 32}, Case{-5.0, 32},
                        Case{50000.0, 384}, Case{5000.0, 3840}, Case{1000.0, 4095}}) {
    GPIO_struct_t s;
    GPIO_SetStruct(s, PWMHW, 1, 18, "clock", 0);
    s.PWM.pwm_freq = c.freq;
    // A known PWMCTL value set beforehand shows that pwm_SetClock puts the control word back after
    // reprogramming the clock.
    pwm_reg_write(0, 0x0181);
    pwm_SetClock(s);
    EXPECT_EQ(clk_word(41), 0x5A000000u | c.divisor << 12) << c.freq;
    EXPECT_EQ(clk_word(40), 0x5A000091u) << "enabled, so busy";
    EXPECT_EQ(pwm_word(0), 0x0181u) << "PWMCTL restored";
  }
  GPIO_struct_t sw;
  GPIO_SetStruct(sw, PWMSW, 1, 22, "sw", 0);
  // A software PWM pin has no clock, so the divisor written by hand stays.
  clk_reg_write(41, 0x5A001000);
  pwm_SetClock(sw);
  EXPECT_EQ(clk_word(41), 0x5A001000u);
}

TEST_F(Pwm, ClockThatStaysBusyIsReportedAndProgrammedAnyway) {
  GPIO_struct_t s;
  GPIO_SetStruct(s, PWMHW, 1, 18, "busy", 0);
  s.PWM.pwm_freq = 50000.0;
  pwm_reg_write(0, 0x0181);
  // The simulator keeps the clock busy. pwm_SetClock gives up waiting, logs a warning and still
  // writes the divisor and enable.
  sim::stick_pwm_clock_busy(true);
  auto output = capture([&] { pwm_SetClock(s); });
  sim::stick_pwm_clock_busy(false);
  const auto lines = lines_of(output.err);
  ASSERT_EQ(lines.size(), 1u);
  // The line after the time stamp: level tag and text.
  EXPECT_EQ(lines[0].substr(20), "WRN pwm_SetClock: take to long time to get ready 101");
  EXPECT_EQ(clk_word(41), 0x5A000000u | 384u << 12);
  EXPECT_EQ(clk_word(40), 0x5A000091u);
  EXPECT_EQ(pwm_word(0), 0x0181u) << "PWMCTL restored";
}

TEST_F(Pwm, StatusWordKeepsNoWrittenBits) {
  pwm_reg_write(1, 0xFFFFFFFF);  // writing 1 clears a flag
  EXPECT_EQ(pwm_word(1), 0u);
}

TEST_F(Pwm, ClockRegistersIgnoreWritesWithoutThePassword) {
  // Clock writes take effect only with 0x5A in the top byte. The second and third writes lack it
  // and are ignored.
  clk_reg_write(41, 0x5A180000);
  clk_reg_write(41, 0x00020000);
  clk_reg_write(40, 0x00000011);
  EXPECT_EQ(clk_word(41), 0x5A180000u);
  EXPECT_EQ(clk_word(40), 0u);
  clk_reg_write(40, 0x5A000001);
  EXPECT_EQ(clk_word(40), 0x5A000001u) << "disabled, so not busy";
}

TEST_F(Pwm, HardwareChannelsSetUpIndependently) {
  GPIO_struct_t ch1, ch2;
  GPIO_SetStruct(ch1, PWMHW, 1, 18, "ch1", 0);
  // Mode 0 sets channel 1's enable and mark-space bits, 0x81. GPIO 18 gets function code 2.
  pwm_SetStruct(ch1, 0, 50000.0, 1024, 300);
  ASSERT_TRUE(GPIO_Setup(ch1));
  EXPECT_EQ(pwm_word(4), 1024u);
  EXPECT_EQ(pwm_word(5), 300u);
  EXPECT_EQ(pwm_word(0) & 0x81, 0x81u);
  EXPECT_EQ(sim::pin_function(18), 2u);

  const uint32_t channel1 = pwm_word(0) & 0x00FF;
  GPIO_SetStruct(ch2, PWMHW, 2, 19, "ch2", 0);
  // Mode 1 on channel 2 must leave channel 1's low byte alone. Value 1200 wraps against range 500
  // to 200.
  pwm_SetStruct(ch2, 1, 50000.0, 500, 1200);
  ASSERT_TRUE(GPIO_Setup(ch2));
  EXPECT_EQ(pwm_word(0) & 0x00FF, channel1);
  EXPECT_EQ(pwm_word(0) & 0xFF00, 0x0100u) << "PWEN2 without MSEN2";
  EXPECT_EQ(pwm_word(8), 500u);
  EXPECT_EQ(pwm_word(9), 200u);
  EXPECT_EQ(sim::pin_function(19), 2u);

  // Leaving mark-space mode clears the channel's MSEN bit.
  pwm_SetStruct(ch1, 1, 50000.0, 1024, 300);
  ch1.initok = true;
  ASSERT_TRUE(pwm_Setup(ch1));
  // Both channels enabled with neither mark-space bit, so PWMCTL is exactly 0x0101.
  EXPECT_EQ(pwm_word(0), 0x0101u);
}

TEST_F(Pwm, SetupRefusals) {
  struct Case {
    t_port_dir mode;
    int32_t gpio;
    const char* message;
  };
  // -1 and -14 name the GPIO. -1000 and an OUTPUT mode are reported as error codes. GPIO 12 is
  // refused for hardware PWM here, even though gpio_set_PINMODE accepted PWMHW on it.
  for (const Case& c : {Case{PWMSW, -14, "pwm_Setup: GPIO-14 not supported for PWM"},
                        Case{PWMSW, -1, "pwm_Setup: GPIO-1 not supported for PWM"},
                        Case{PWMSW, 54, "pwm_Setup: GPIO54 not supported for PWM"},
                        Case{PWMSW, -1000, "pwm_Setup: wrong neg. GPIO Error Code: -1000 9"},
                        Case{OUTPUT, 17, "pwm_Setup: wrong neg. GPIO Error Code: 17 1"},
                        Case{PWMHW, 12, "pwm_Setup: GPIO12 not supported for HW PWM"}}) {
    // Filled by hand: GPIO_SetStruct would not let these numbers through.
    GPIO_struct_t s;
    GPIO_SetStruct(s, PWMSW, 1, 22, "refused", 0);
    s.gpio = c.gpio;
    s.Port_Dir = c.mode;
    auto output = capture([&] { EXPECT_FALSE(pwm_Setup(s)); });
    EXPECT_EQ(log_texts(output.err), std::vector<std::string>{c.message});
    // A refusal leaves the struct uninitialised, and PWMCTL is still 0 after every case.
    EXPECT_FALSE(s.initok);
  }
  GPIO_struct_t unset;
  // A GPIO of -1 that comes through GPIO_SetStruct yields the not-initialised message. Set by
  // hand, as above, it yields "not supported".
  GPIO_SetStruct(unset, PWMSW, 1, -1, "unset", 0);
  auto output = capture([&] { EXPECT_FALSE(pwm_Setup(unset)); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"pwm_Setup: GPIO_struct is not initialized"});
  EXPECT_EQ(pwm_word(0), 0u);
}

TEST_F(Pwm, SoftwarePwmNeedsTheGpioArea) {
  GPIO_struct_t s;
  GPIO_SetStruct(s, PWMSW, 1, 22, "unmapped", 0);
  // Unmapping after GPIO_SetStruct makes GPIO_Setup fail before any thread starts, so pwm_stop
  // stays true.
  rpi_mmap_close();
  auto output = capture([&] { EXPECT_FALSE(GPIO_Setup(s)); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"pwm_Setup: GPIO area not mapped, GPIO22"});
  EXPECT_EQ(output.out, "") << "no thread started";
  EXPECT_TRUE(s.pwm_stop);
}

}  // namespace
}  // namespace pinwork
