#include <algorithm>
#include <cmath>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pwm_chip.hpp"
#include "gpio/register_locks.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork::gpio {

namespace {

constexpr uint32_t kChannel1Bits = 0x000F, kChannel2Bits = 0x0F00;
constexpr uint32_t kClockPassword = 0x5A000000;
constexpr uint32_t kClockBusy = 0x80;

// The divisor for a counter clock of freq; one the clock cannot take is clamped to 32 or
// 4095, and the channel then runs at another frequency than asked: that is said.
uint32_t clock_divisor(double freq, int32_t gpio) {
  if (freq == 0) return kMinDivisor;
  const double divisor = core::pwm_oscillator_hz() / freq;
  if (divisor >= kMinDivisor && divisor <= kMaxDivisor)
    return static_cast<uint32_t>(std::llrint(divisor));
  const uint32_t clamped = divisor > kMaxDivisor ? kMaxDivisor : kMinDivisor;
  LOG_Line(Log_WARNING, "pwm_SetClock: GPIO" + Num2Str(gpio) + " counter clock of " +
                            significant_digits(freq) + " Hz needs divisor " +
                            significant_digits(divisor) + ", clamped to " + UNum2Str(clamped));
  return clamped;
}

// The clock feeds both channels: while the other one runs, its divisor stays.
bool other_channel_running(int32_t gpio) {
  const uint32_t other_enable = gpio == 18 ? PWEN2 : PWEN1;
  return (pwm_reg_read(PWMCTL) & other_enable) && (clk_reg_read(CM_PWMCTL) & kClockEnable);
}

// GPIO 18 and 19: channels 1 and 2 of the BCM283x PWM, their clock from the clock manager.
class BcmPwmChip final : public PwmChip {
 public:
  bool has_channel(int32_t gpio) const override { return gpio == 18 || gpio == 19; }

  // Mapped from /dev/gpiomem, only the GPIO page is there: the PWM block and its clock
  // need /dev/mem, that is root.
  bool refused(const char* op, int32_t gpio) const override {
    if (!gpio_area() || (pwm_area() && clk_area())) return false;
    const std::string prefix = std::string(op) + ": GPIO" + Num2Str(gpio);
    // Mapped as root but silent (an emulator without the block): root would not help.
    if (pwm_area() || clk_area())
      LOG_Line(Log_ERROR, prefix + " hardware PWM unavailable: its registers do not answer");
    else
      LOG_Line(Log_ERROR, prefix + " hardware PWM needs root: PWM and clock registers not mapped");
    return true;
  }

  void start(GPIO_struct_t& s) const override {
    std::lock_guard lock(pwm_block_lock());
    uint32_t control = pwm_reg_read(PWMCTL);
    // The mark-space bit follows pwm_mode both ways, so a channel can leave mark-space mode.
    if (s.gpio == 18) {
      pwm_reg_write(PWM0RNG, s.PWM.pwm_dutyrange);
      wait_microseconds(10);
      control = (control & ~(kChannel1Bits | MSEN1)) | PWEN1 | (s.PWM.pwm_mode == 0 ? MSEN1 : 0);
    } else {
      pwm_reg_write(PWM1RNG, s.PWM.pwm_dutyrange);
      wait_microseconds(10);
      control = (control & ~(kChannel2Bits | MSEN2)) | PWEN2 | (s.PWM.pwm_mode == 0 ? MSEN2 : 0);
    }
    pwm_Write(s, s.PWM.value);
    pwm_reg_write(PWMCTL, control);
  }

  void write_value(const GPIO_struct_t& s, uint32_t value) const override {
    if (s.gpio == 18) pwm_reg_write(PWM0DAT, value);
    if (s.gpio == 19) pwm_reg_write(PWM1DAT, value);
  }

  void set_clock(const GPIO_struct_t& s) const override {
    const uint32_t divisor = clock_divisor(s.PWM.pwm_freq, s.gpio);
    std::lock_guard lock(pwm_block_lock());
    const uint32_t saved_control = pwm_reg_read(PWMCTL);
    pwm_reg_write(PWMCTL, 0);
    clk_reg_write(CM_PWMCTL, kClockPassword | 0x01);
    // The divisor may only change while the clock is not busy.
    wait_microseconds(200);
    uint32_t count = 0;
    while ((clk_reg_read(CM_PWMCTL) & kClockBusy) && count <= 100) {
      ++count;
      wait_microseconds(200);
    }
    if (count >= 100)
      LOG_Line(Log_WARNING, "pwm_SetClock: take to long time to get ready " + UNum2Str(count));
    clk_reg_write(CM_PWMDIV, kClockPassword | divisor << 12);
    clk_reg_write(CM_PWMCTL, kClockPassword | 0x11);
    pwm_reg_write(PWMCTL, saved_control);
  }

  double oscillator_hz() const override { return core::pwm_oscillator_hz(); }

  bool divisors(int32_t gpio, uint32_t& first, uint32_t& last) const override {
    first = kMinDivisor;
    last = kMaxDivisor;
    if (!other_channel_running(gpio)) return false;
    const uint32_t shared = clk_reg_read(CM_PWMDIV) >> 12 & 0xFFF;
    first = last = std::clamp(shared, kMinDivisor, kMaxDivisor);
    return true;
  }

  uint32_t last_index() const override { return kPwmLastIndex; }

  std::string register_name(uint32_t idx) const override {
    constexpr const char* kNames[] = {"PWMCTL",  "PWMSTA",  "PWMDMAC", nullptr,   "PWM0RNG",
                                      "PWM0DAT", "PWM0FIF", nullptr,   "PWM1RNG", "PWM1DAT"};
    if (idx < 10 && kNames[idx]) return kNames[idx];
    return "Reg[" + UNum2Str(idx) + "]";
  }

  uint32_t physical_page() const override {
    return static_cast<uint32_t>(peripheral_base_page()) + kPwmPageOffset;
  }

  void show_clock_registers() const override {
    show_area_at("CLKBase  : ", static_cast<uint32_t>(peripheral_base_page()) + kClkPageOffset,
                 " CLK-Map-ptr:   0x", clk_area());
    for (uint32_t idx : {CM_PWMCTL, CM_PWMDIV})
      base::print_line(pwm_reg_line(idx, clk_reg_read(idx)));
  }
};

}  // namespace

const PwmChip& bcm_pwm_chip() {
  // Never destroyed: the exit procedure still drives pins at process end.
  static const auto* chip = new BcmPwmChip;
  return *chip;
}

}  // namespace pinwork::gpio
