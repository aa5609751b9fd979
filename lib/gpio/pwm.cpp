/*
 * Fills and drives the PWM descriptor of a pin. Timing fields are derived from frequency, range
 * and value, and stored through the shared-field accessors that the software PWM thread reads.
 * Hardware PWM goes through the pin chip's PwmChip instead. pwm_Setup either starts the chip's
 * channel or switches the pin to an output and starts a thread. pwm_SetStruct stops any running
 * thread before it changes the timing.
 */
#include <cmath>
#include <limits>
#include <pinwork/pinwork.hpp>

#include "base/shared_field.hpp"
#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/pwm_threads.hpp"
#include "gpio/register_locks.hpp"

namespace pinwork {

namespace {

using base::load_shared;
using base::store_shared;

// Nearest integer, halves to even (the default rounding mode).
int64_t nearest(double x) { return std::llrint(x); }

uint32_t period_us(double freq) {
  if (freq == 0) return 0;
  const double period = 1000000.0 / freq;
  if (!(period > 0)) return 0;
  if (period >= std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(nearest(period));
}

}  // namespace

namespace gpio {

bool pwm_registers_refused(const char* op, int32_t gpio) {
  return pin_chip().pwm().refused(op, gpio);
}

}  // namespace gpio

void pwm_SetStruct(GPIO_struct_t& gpio_struct, uint8_t mode, double freq, uint32_t range,
                   uint32_t value) {
  PWM_struct_t& pwm = gpio_struct.PWM;
  // Setting the struct stops the pin's thread and does not start it again.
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
  // A range of 1 would divide by zero below, so it yields a zero duty.
  if (range == 1) return 0;
  const uint32_t product = period * value;     // 32-bit on purpose: the product wraps
  const int64_t divisor = int64_t{range} - 1;  // a range of 0 divides by -1
  // Duty in microseconds is period * value / (range - 1), rounded: period 20000, value 500 and
  // range 1000 give 10000000 / 999, which rounds to 10010.
  return static_cast<uint32_t>(
      nearest(static_cast<double>(product) / static_cast<double>(divisor)));
}

uint32_t pwm_LimitValue(uint32_t value, uint32_t range) {
  if (value < range) return value;
  // Values at or past the range wrap: 1200 in a range of 1000 becomes 200, and a range of 0 forces
  // 0.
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
    // The software thread is woken only when the duty actually changed, so repeated writes of one
    // value skip the wake-up.
    if (high != earlier) gpio::wake_pwm_thread(gpio_struct);
    return;
  }
  // Hardware takes the limited value in range units, not microseconds.
  gpio::pin_chip().pwm().write_value(gpio_struct, pwm.value);
}

void pwm_SetClock(GPIO_struct_t& gpio_struct) {
  if (gpio_struct.Port_Dir != PWMHW ||
      gpio::pwm_registers_refused("pwm_SetClock", gpio_struct.gpio))
    return;
  gpio::pin_chip().pwm().set_clock(gpio_struct);
}

bool pwm_Setup(GPIO_struct_t& gpio_struct) {
  GPIO_struct_t& s = gpio_struct;
  if (!s.initok) {
    LOG_Line(Log_ERROR, "pwm_Setup: GPIO_struct is not initialized");
    return false;
  }
  // initok is cleared first, so every failure below returns with it false.
  s.initok = false;
  if (s.Port_Dir == PWMHW) {
    const gpio::PwmChip& chip = gpio::pin_chip().pwm();
    if (!chip.has_channel(s.gpio)) {
      LOG_Line(Log_ERROR, "pwm_Setup: GPIO" + Num2Str(s.gpio) + " not supported for HW PWM");
      return false;
    }
    if (chip.refused("pwm_Setup", s.gpio)) return false;
    s.initok = true;
    gpio_set_PINMODE(s.gpio, PWMHW);
    chip.start(s);
    return s.initok;
  }
  if ((s.gpio >= -999 && s.gpio <= -1) || s.gpio >= kGpioCount) {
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
  // From here Port_Dir reads OUTPUT, so later pwm_Write calls take the software path.
  s.Port_Dir = OUTPUT;
  if (!gpio::start_pwm_thread(s)) {
    LOG_Line(Log_ERROR, "pwm_Setup: no thread for GPIO" + Num2Str(s.gpio));
    s.initok = false;
  }
  return s.initok;
}

}  // namespace pinwork
