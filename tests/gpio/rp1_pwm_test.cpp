// Hardware PWM on the Pi 5 family: RP1's PWM0, whose clock only the kernel starts.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;

// PWM0's words: GLOBAL_CTRL, then CTRL, RANGE, PHASE, DUTY per channel from 0x14 on.
constexpr uint32_t kGlobalCtrl = 0;
// RP1 PWM0's word index for a channel's word: GLOBAL_CTRL fills words 0 to 4, so channel blocks
// start at word 5 (0x14 / 4) and each takes four words. For example, channel 2's RANGE is 5 + 4 *
// 2 + 1 = 14, byte offset 0x38.
uint32_t channel_word(uint32_t channel, uint32_t word) { return 5 + 4 * channel + word; }
constexpr uint32_t kCtrl = 0, kRange = 1, kDuty = 3;
// A channel's CTRL word is expected to read kTrailingEdgeMarkSpace | kFifoPopMask = 0x101 after
// setup. kSetUpdate is the top bit of GLOBAL_CTRL, checked together with the channel's own enable
// bit.
constexpr uint32_t kSetUpdate = 1u << 31, kTrailingEdgeMarkSpace = 0x1, kFifoPopMask = 1u << 8;

uint32_t pwm_word(uint32_t index) { return sim::register_word(sim::Area::rp1_pwm, index); }

// Restarts the simulated Pi 5 with PWM0's kernel clock on or off. It returns false when the board
// files cannot be loaded, so callers can ASSERT on it before touching any register.
bool restart_with_pwm0(bool enabled) {
  sim::BoardFiles files;
  if (!sim::board_files("pi5", files)) return false;
  files.rp1_pwm0_enabled = enabled;
  sim::restart(files);
  return true;
}

TEST(Rp1Pwm, ChannelsOfTheFourPinsAreProgrammedAndLatched) {
  ASSERT_TRUE(restart_with_pwm0(true));
  struct Case {
    int32_t gpio;
    uint32_t channel;
    uint8_t function_code;  // a0 reads as ALT0, a3 as ALT3
  };
  // GPIO 12, 13, 18 and 19 are the only pins routed to PWM0's channels 0 to 3. Each pin pair needs
  // its own function-select code.
  for (const Case& c : {Case{12, 0, 4}, Case{13, 1, 4}, Case{18, 2, 7}, Case{19, 3, 7}}) {
    SCOPED_TRACE(c.gpio);
    GPIO_struct_t pin;
    GPIO_SetStruct(pin, PWMHW, 1, c.gpio, "pwm", 0);
    // Range 1000 and value 250 should land unchanged in the channel's RANGE and DUTY words.
    pwm_SetStruct(pin, 0, 1000.0, 1000, 250);
    ASSERT_TRUE(GPIO_Setup(pin));
    EXPECT_EQ(pin.Port_Dir, PWMHW);
    EXPECT_EQ(gpio_get_FSEL(c.gpio), c.function_code);
    EXPECT_EQ(pwm_word(channel_word(c.channel, kCtrl)), kTrailingEdgeMarkSpace | kFifoPopMask);
    EXPECT_EQ(pwm_word(channel_word(c.channel, kRange)), 1000u);
    EXPECT_EQ(pwm_word(channel_word(c.channel, kDuty)), 250u);
    // Only this channel's enable bit and the update bit are masked. Earlier iterations leave their
    // own channels enabled, so the whole word cannot be compared.
    EXPECT_EQ(pwm_word(kGlobalCtrl) & (1u << c.channel | kSetUpdate), 1u << c.channel | kSetUpdate);
    // A later write changes only DUTY. RANGE and CTRL keep what GPIO_Setup wrote.
    pwm_Write(pin, 600);
    EXPECT_EQ(pwm_word(channel_word(c.channel, kDuty)), 600u);
  }
  // Every channel stays enabled.
  EXPECT_EQ(pwm_word(kGlobalCtrl) & 0xf, 0xfu);
}

TEST(Rp1Pwm, FrequencyIsARangeOnTheFixed50MHzClock) {
  ASSERT_TRUE(restart_with_pwm0(true));
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  double output_hz = 0;
  ASSERT_TRUE(pwm_SetFrequency(pin, 1000.0, output_hz));
  EXPECT_DOUBLE_EQ(output_hz, 1000.0);
  // The range is the 50 MHz clock divided by the frequency: 50,000,000 / 1000 = 50000.
  EXPECT_EQ(pin.PWM.pwm_dutyrange, 50000u);
  // 30 MHz is out of reach, so the call fails. It still reports 25 MHz, which is 50 MHz over a
  // range of 2.
  EXPECT_FALSE(pwm_SetFrequency(pin, 30000000.0, output_hz));
  EXPECT_DOUBLE_EQ(output_hz, 25000000.0);
}

TEST(Rp1Pwm, RefusedWithoutTheKernelsClockOrRoot) {
  ASSERT_TRUE(restart_with_pwm0(false));
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  auto no_clock = capture([&] { EXPECT_FALSE(GPIO_Setup(pin)); });
  EXPECT_NE(no_clock.err.find("ERR pwm_Setup: GPIO18 hardware PWM needs PWM0's clock, which the "
                              "kernel starts: add dtoverlay=pwm-2chan to "
                              "/boot/firmware/config.txt and reboot"),
            std::string::npos)
      << no_clock.err;
  // A refused setup leaves every channel disabled.
  EXPECT_EQ(pwm_word(kGlobalCtrl), 0u);

  // The mapping is made at restart, so refusing /dev/mem only around the restart leaves the PWM
  // registers unmapped for the rest of the test.
  sim::refuse_dev_mem(true);
  ASSERT_TRUE(restart_with_pwm0(true));
  sim::refuse_dev_mem(false);
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  auto no_root = capture([&] { EXPECT_FALSE(GPIO_Setup(pin)); });
  EXPECT_NE(no_root.err.find("ERR pwm_Setup: GPIO18 hardware PWM needs root: PWM and clock "
                             "registers not mapped"),
            std::string::npos)
      << no_root.err;

  // A pin PWM0 cannot reach runs software PWM, as on the other boards.
  GPIO_SetStruct(pin, PWMHW, 1, 17, "pwm", 0);
  // GPIO_SetStruct alone turns the request into software PWM, with no GPIO_Setup needed.
  EXPECT_EQ(pin.Port_Dir, PWMSW);
}

}  // namespace
}  // namespace pinwork
