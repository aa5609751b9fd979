// Pulse-width modulation, servos and the status LED.
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>
#include <sstream>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "gpio_list.hpp"
#include "hardware.hpp"
#include "progress.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

// Software PWM needs a period of at least 1 us; the hardware counter clock cannot go
// above the oscillator over the smallest divisor (600 kHz) either. Slower than one
// period in 100 s is no PWM.
constexpr double kMinFrequency = 0.01;
constexpr double kMaxFrequency = 600000;

struct PwmArgs {
  int32_t gpio = 0;
  bool hardware = false;
  double freq = 0;  // 0: the mode's default
  uint32_t range = 0;
  uint32_t value = 0;
  double seconds = 0;
};

// Software PWM lives in a library thread that reads its descriptor until it ends; the
// commands stop it before they return, and the records outlive them all the same.
GPIO_struct_t& pwm_record() {
  static auto* record = new GPIO_struct_t;
  return *record;
}

SERVO_struct_t& servo_record() {
  static auto* record = new SERVO_struct_t;
  return *record;
}

// The command keeps the process until it is stopped, then ends the software PWM thread,
// which leaves the pin low.
int run_pwm(const PwmArgs& args) {
  if (!registers_mapped()) return kFailed;
  GPIO_struct_t& pin = pwm_record();
  GPIO_SetStruct(pin, args.hardware ? PWMHW : PWMSW, 1, args.gpio, "pinwork pwm", 0);
  if (args.hardware && pin.Port_Dir != PWMHW) {
    std::cerr << "pinwork pwm: GPIO" << args.gpio << " has no hardware PWM (only "
              << hardware_pwm_gpios() << ")\n";
    return kFailed;
  }
  double freq = args.freq > 0 ? args.freq : pin.PWM.pwm_freq;
  uint32_t range = args.range > 0 ? args.range : pin.PWM.pwm_dutyrange;
  pwm_SetStruct(pin, 0, freq, range, args.value);
  // The clock after the set-up, which keeps the block's control word: a channel the
  // library refuses is then refused in one line, not once per call.
  if (!GPIO_Setup(pin)) {
    std::cerr << "pinwork pwm: GPIO" << args.gpio << " could not be set up for PWM\n";
    return kFailed;
  }
  pwm_SetClock(pin);
  std::ostringstream line;
  line << "PWM on GPIO" << args.gpio << (args.hardware ? " (hardware): " : " (software): ") << freq
       << " Hz, value " << pin.PWM.value << " of " << range;
  say(line.str());
  if (args.hardware) return kOk;  // the PWM block keeps running on its own
  hold("software PWM on GPIO" + std::to_string(args.gpio), args.seconds);
  pwm_Stop(pin);  // the thread ends at once, with the pin low
  return held_in_full("pwm", args.seconds);
}

struct ServoArgs {
  int32_t hdrpin = 0;
  int32_t angle = 0;
  double seconds = 0;
};

// Servo pulses for -180, 0 and +180 degrees at 50 Hz with 1000 steps: 0.6, 1.6, 2.6 ms.
constexpr uint32_t kServoRange = 1000, kServoMin = 30, kServoMid = 80, kServoMax = 130;

int run_servo(const ServoArgs& args) {
  if (header_gpio("servo", args.hdrpin) < 0 || !registers_mapped()) return kFailed;
  SERVO_struct_t& servo = servo_record();
  SERVO_Setup(servo, args.hdrpin, 1, kServoRange, kServoMin, kServoMid, kServoMax, "pinwork servo",
              50.0);
  if (!GPIO_Setup(servo.HWAccess)) {
    std::cerr << "pinwork servo: header pin " << args.hdrpin << " could not be set up\n";
    return kFailed;
  }
  SERVO_Write(servo, args.angle);
  say("servo on header pin " + std::to_string(args.hdrpin) + " at " + std::to_string(servo.angle) +
      " degrees");
  hold("servo on header pin " + std::to_string(args.hdrpin), args.seconds);
  pwm_Stop(servo.HWAccess);
  return held_in_full("servo", args.seconds);
}

struct BlinkArgs {
  int32_t times = 10;
  int32_t period_ms = 2000;
};

int run_blink(const BlinkArgs& args) {
  if (!registers_mapped()) return kFailed;
  const int32_t led = status_led_gpio("blink");
  if (led < 0) return kFailed;
  gpio_set_OUTPUT(led);
  const auto half = std::chrono::milliseconds(args.period_ms / 2);
  for (int32_t n = 1; n <= args.times && !stop_requested(); ++n) {
    show_progress("blinking the status LED (GPIO" + std::to_string(led) + ")", n, args.times,
                  (args.times - n + 1) * args.period_ms / 1000.0);
    LED_Status(true);
    say("status LED (GPIO" + std::to_string(led) + ") on");
    wait_or_stop(half);
    LED_Status(false);
    say("status LED (GPIO" + std::to_string(led) + ") off");
    wait_or_stop(half);
  }
  end_progress();
  return ran_in_full("blink", "the last blink");
}

}  // namespace

void add_pwm_commands(CLI::App& app, Command& command) {
  auto pwm_args = std::make_shared<PwmArgs>();
  auto* pwm = app.add_subcommand("pwm", "Pulse-width modulation on a GPIO");
  add_gpio(pwm, "GPIO", pwm_args->gpio, kGpioHelp)->required();
  pwm->add_flag("--hw", pwm_args->hardware,
                "Hardware PWM (GPIO 18 and 19; 12, 13, 18 and 19 on a Pi 5); it keeps running");
  pwm->add_option("--freq", pwm_args->freq,
                  "Hz: the counter clock for --hw (default 600000), else the output (default 50)")
      ->check(real_in(kMinFrequency, kMaxFrequency, "a frequency"));
  add_number(pwm, "--range", pwm_args->range, "Duty steps (default 1024 for --hw, else 1000)", 2,
             1u << 30);
  add_number(pwm, "--value", pwm_args->value, "Duty value, below the range (default 0)", 0,
             1u << 30);
  add_seconds(pwm, pwm_args->seconds);
  on_run(pwm, command, [pwm_args] { return run_pwm(*pwm_args); });

  auto servo_args = std::make_shared<ServoArgs>();
  auto* servo = app.add_subcommand("servo", "Hold a hobby servo on a header pin at an angle");
  add_number(servo, "HEADERPIN", servo_args->hdrpin, "Header pin number", 1, 40)->required();
  add_number(servo, "ANGLE", servo_args->angle, "Degrees, -180 to 180", -180, 180)->required();
  add_seconds(servo, servo_args->seconds);
  on_run(servo, command, [servo_args] { return run_servo(*servo_args); });

  auto blink_args = std::make_shared<BlinkArgs>();
  auto* blink = app.add_subcommand("blink", "Blink the board's status LED");
  add_number(blink, "--times", blink_args->times, "How often (default 10)", 1, 100000);
  add_number(blink, "--period", blink_args->period_ms, "Milliseconds per blink (default 2000)", 2,
             3600000);
  on_run(blink, command, [blink_args] { return run_blink(*blink_args); });
}

}  // namespace pinwork::cli
