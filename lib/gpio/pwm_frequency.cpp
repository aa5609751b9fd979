#include <algorithm>
#include <cmath>
#include <limits>
#include <pinwork/pinwork.hpp>

#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pin_chip.hpp"

namespace pinwork {

namespace {

// A frequency within this share of the asked one counts as the asked one.
constexpr double kTolerance = 0.001;
// Two steps at least: a range of 1 gives no duty to choose.
constexpr double kShortestRange = 2;
constexpr double kLongestRange = std::numeric_limits<uint32_t>::max();

struct ClockChoice {
  uint32_t divisor = 0;
  uint32_t range = 0;
  double output_hz = 0;
};

// The smallest of the divisors first to last (so the longest range, the finest duty steps)
// whose nearest range gives hz within the tolerance; when none does, the one that comes
// nearest.
ClockChoice choose_clock(double oscillator, double hz, uint32_t first, uint32_t last) {
  ClockChoice nearest;
  double nearest_error = std::numeric_limits<double>::infinity();
  for (uint32_t divisor = first; divisor <= last; ++divisor) {
    const double counter_hz = oscillator / divisor;
    const double range = std::clamp(std::round(counter_hz / hz), kShortestRange, kLongestRange);
    const ClockChoice choice{divisor, static_cast<uint32_t>(range), counter_hz / range};
    const double error = std::abs(choice.output_hz - hz);
    if (error <= kTolerance * hz) return choice;
    if (error < nearest_error) {
      nearest = choice;
      nearest_error = error;
    }
  }
  return nearest;
}

}  // namespace

bool pwm_SetFrequency(GPIO_struct_t& gpio_struct, double hz, double& output_hz) {
  GPIO_struct_t& s = gpio_struct;
  output_hz = 0;
  const std::string op = "pwm_SetFrequency: GPIO" + Num2Str(s.gpio);
  if (s.Port_Dir != PWMHW) {
    LOG_Line(Log_ERROR, op + " is no hardware PWM channel");
    return false;
  }
  if (gpio::pwm_registers_refused("pwm_SetFrequency", s.gpio)) return false;
  if (!(hz > 0) || !std::isfinite(hz)) {
    LOG_Line(Log_ERROR, op + " cannot run at " + gpio::significant_digits(hz) + " Hz");
    return false;
  }
  const gpio::PwmChip& chip = gpio::pin_chip().pwm();
  uint32_t first = 0, last = 0;
  const bool shared_clock = chip.divisors(s.gpio, first, last);
  const double oscillator = chip.oscillator_hz();
  const ClockChoice choice = choose_clock(oscillator, hz, first, last);
  output_hz = choice.output_hz;
  if (std::abs(choice.output_hz - hz) > kTolerance * hz) {
    LOG_Line(Log_ERROR, op + " cannot run at " + gpio::significant_digits(hz) + " Hz, nearest " +
                            gpio::significant_digits(choice.output_hz) + " Hz" +
                            (shared_clock ? " on the clock the other channel runs on" : ""));
    return false;
  }
  const PWM_struct_t& pwm = s.PWM;
  const uint32_t value =
      pwm.pwm_dutyrange == 0
          ? 0
          : static_cast<uint32_t>(
                std::llround(static_cast<double>(pwm.value) * choice.range / pwm.pwm_dutyrange));
  pwm_SetStruct(s, pwm.pwm_mode, oscillator / choice.divisor, choice.range,
                std::min(value, choice.range - 1));
  pwm_SetClock(s);
  return true;
}

}  // namespace pinwork
