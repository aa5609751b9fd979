#include <cmath>
#include <limits>
#include <pinwork/pinwork.hpp>

#include "core/board_soc.hpp"
#include "core/shared_field.hpp"
#include "gpio/areas.hpp"
#include "gpio/print.hpp"
#include "gpio/pwm_threads.hpp"
#include "gpio/register_locks.hpp"

namespace pinwork {

namespace {

using core::load_shared;
using core::store_shared;

using gpio::MSEN1;
using gpio::MSEN2;
using gpio::PWEN1;
using gpio::PWEN2;
constexpr uint32_t kChannel1Bits = 0x000F, kChannel2Bits = 0x0F00;
constexpr uint32_t kClockPassword = 0x5A000000;
constexpr uint32_t kClockBusy = 0x80;

// Nearest integer, halves to even (the default rounding mode).
int64_t nearest(double x) { return std::llrint(x); }

uint32_t period_us(double freq) {
  if (freq == 0) return 0;
  const double period = 1000000.0 / freq;
  if (!(period > 0)) return 0;
  if (period >= std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(nearest(period));
}

// The divisor for a counter clock of freq; one the clock cannot take is clamped to 32 or
// 4095, and the channel then runs at another frequency than asked: that is said.
uint32_t clock_divisor(double freq, int32_t gpio) {
  if (freq == 0) return gpio::kMinDivisor;
  const double divisor = core::pwm_oscillator_hz() / freq;
  if (divisor >= gpio::kMinDivisor && divisor <= gpio::kMaxDivisor)
    return static_cast<uint32_t>(nearest(divisor));
  const uint32_t clamped = divisor > gpio::kMaxDivisor ? gpio::kMaxDivisor : gpio::kMinDivisor;
  LOG_Line(Log_WARNING, "pwm_SetClock: GPIO" + Num2Str(gpio) + " counter clock of " +
                            gpio::significant_digits(freq) + " Hz needs divisor " +
                            gpio::significant_digits(divisor) + ", clamped to " +
                            UNum2Str(clamped));
  return clamped;
}

}  // namespace

namespace gpio {

// Mapped from /dev/gpiomem, only the GPIO page is there: the PWM block and its clock
// need /dev/mem, that is root.
bool pwm_registers_refused(const char* op, int32_t gpio) {
  if (!gpio::gpio_area() || (gpio::pwm_area() && gpio::clk_area())) return false;
  LOG_Line(Log_ERROR, std::string(op) + ": GPIO" + Num2Str(gpio) +
                          " hardware PWM needs root: PWM and clock registers not mapped");
  return true;
}

}  // namespace gpio

void pwm_SetStruct(GPIO_struct_t& gpio_struct, uint8_t mode, double freq, uint32_t range,
                   uint32_t value) {
  PWM_struct_t& pwm = gpio_struct.PWM;
  gpio::stop_pwm_thread(gpio_struct);
  pwm.pwm_mode = mode;
  pwm.pwm_freq = freq;
  pwm.pwm_dutyrange = range;
  pwm.value = value;
  const uint32_t period = period_us(freq);
  store_shared(pwm.pwm_period_us, period);
  store_shared(pwm.pwm_dutycycle_us, pwm_CalcDutyCycle(period, value, range));
}

void pwm_DefaultStruct(GPIO_struct_t& gpio_struct) {
  if (gpio_struct.Port_Dir == PWMHW)
    pwm_SetStruct(gpio_struct, 0, 600000.0, 1024, 0);
  else
    pwm_SetStruct(gpio_struct, 0, 50.0, 1000, 0);
}

uint32_t pwm_CalcDutyCycle(uint32_t period, uint32_t value, uint32_t range) {
  if (range == 1) return 0;
  const uint32_t product = period * value;     // 32-bit on purpose: the product wraps
  const int64_t divisor = int64_t{range} - 1;  // a range of 0 divides by -1
  return static_cast<uint32_t>(
      nearest(static_cast<double>(product) / static_cast<double>(divisor)));
}

uint32_t pwm_LimitValue(uint32_t value, uint32_t range) {
  if (value < range) return value;
  return range > 0 ? value % range : 0;
}

void pwm_Write(GPIO_struct_t& gpio_struct, uint32_t value) {
  PWM_struct_t& pwm = gpio_struct.PWM;
  pwm.value = pwm_LimitValue(value, pwm.pwm_dutyrange);
  const uint32_t high =
      pwm_CalcDutyCycle(load_shared(pwm.pwm_period_us), pwm.value, pwm.pwm_dutyrange);
  const uint32_t earlier = load_shared(pwm.pwm_dutycycle_us);
  store_shared(pwm.pwm_dutycycle_us, high);
  if (gpio_struct.Port_Dir != PWMHW) {
    if (high != earlier) gpio::wake_pwm_thread(gpio_struct);
    return;
  }
  if (gpio_struct.gpio == 18) pwm_reg_write(gpio::PWM0DAT, pwm.value);
  if (gpio_struct.gpio == 19) pwm_reg_write(gpio::PWM1DAT, pwm.value);
}

void pwm_SetClock(GPIO_struct_t& gpio_struct) {
  if (gpio_struct.Port_Dir != PWMHW ||
      gpio::pwm_registers_refused("pwm_SetClock", gpio_struct.gpio))
    return;
  const uint32_t divisor = clock_divisor(gpio_struct.PWM.pwm_freq, gpio_struct.gpio);
  std::lock_guard lock(gpio::pwm_block_lock());
  const uint32_t saved_control = pwm_reg_read(gpio::PWMCTL);
  pwm_reg_write(gpio::PWMCTL, 0);
  clk_reg_write(gpio::CM_PWMCTL, kClockPassword | 0x01);
  // The divisor may only change while the clock is not busy.
  wait_microseconds(200);
  uint32_t count = 0;
  while ((clk_reg_read(gpio::CM_PWMCTL) & kClockBusy) && count <= 100) {
    ++count;
    wait_microseconds(200);
  }
  if (count >= 100)
    LOG_Line(Log_WARNING, "pwm_SetClock: take to long time to get ready " + UNum2Str(count));
  clk_reg_write(gpio::CM_PWMDIV, kClockPassword | divisor << 12);
  clk_reg_write(gpio::CM_PWMCTL, kClockPassword | 0x11);
  pwm_reg_write(gpio::PWMCTL, saved_control);
}

bool pwm_Setup(GPIO_struct_t& gpio_struct) {
  GPIO_struct_t& s = gpio_struct;
  if (!s.initok) {
    LOG_Line(Log_ERROR, "pwm_Setup: GPIO_struct is not initialized");
    return false;
  }
  s.initok = false;
  if (s.Port_Dir == PWMHW) {
    if (s.gpio != 18 && s.gpio != 19) {
      LOG_Line(Log_ERROR, "pwm_Setup: GPIO" + Num2Str(s.gpio) + " not supported for HW PWM");
      return false;
    }
    if (gpio::pwm_registers_refused("pwm_Setup", s.gpio)) return false;
    s.initok = true;
    gpio_set_PINMODE(s.gpio, PWMHW);
    std::lock_guard lock(gpio::pwm_block_lock());
    uint32_t control = pwm_reg_read(gpio::PWMCTL);
    // The mark-space bit follows pwm_mode both ways, so a channel can leave mark-space mode.
    if (s.gpio == 18) {
      pwm_reg_write(gpio::PWM0RNG, s.PWM.pwm_dutyrange);
      wait_microseconds(10);
      control = (control & ~(kChannel1Bits | MSEN1)) | PWEN1 | (s.PWM.pwm_mode == 0 ? MSEN1 : 0);
    } else {
      pwm_reg_write(gpio::PWM1RNG, s.PWM.pwm_dutyrange);
      wait_microseconds(10);
      control = (control & ~(kChannel2Bits | MSEN2)) | PWEN2 | (s.PWM.pwm_mode == 0 ? MSEN2 : 0);
    }
    pwm_Write(s, s.PWM.value);
    pwm_reg_write(gpio::PWMCTL, control);
    return s.initok;
  }
  if ((s.gpio >= -999 && s.gpio <= -1) || s.gpio >= gpio::kGpioCount) {
    LOG_Line(Log_ERROR, "pwm_Setup: GPIO" + Num2Str(s.gpio) + " not supported for PWM");
    return false;
  }
  if (s.gpio < -999 || s.Port_Dir != PWMSW) {
    LOG_Line(Log_ERROR, "pwm_Setup: wrong neg. GPIO Error Code: " + Num2Str(s.gpio) + " " +
                            Num2Str(s.Port_Dir));
    return false;
  }
  // A thread would only collect refusals from an unmapped area, one per edge.
  if (!gpio::gpio_area()) {
    LOG_Line(Log_ERROR, "pwm_Setup: GPIO area not mapped, GPIO" + Num2Str(s.gpio));
    return false;
  }
  s.initok = true;
  gpio_set_PINMODE(s.gpio, OUTPUT);
  s.Port_Dir = OUTPUT;
  if (!gpio::start_pwm_thread(s)) {
    LOG_Line(Log_ERROR, "pwm_Setup: no thread for GPIO" + Num2Str(s.gpio));
    s.initok = false;
  }
  return s.initok;
}

}  // namespace pinwork
