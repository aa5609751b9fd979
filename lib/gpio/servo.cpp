/*
 * Drives servos over software PWM. SERVO_Setup stores a servo's three pulse values and prepares
 * its GPIO record as a PWMSW pin with the given frequency and range. SERVO_Write turns an angle
 * into a pulse value on a two-piece linear scale through those three points and passes it to
 * pwm_Write. SERVO_Test sets up three servos this way, then calls GPIO_Setup on each record.
 */
#include <algorithm>
#include <cmath>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "core/selftest_stop.hpp"
#include "gpio/number_text.hpp"

namespace pinwork {

namespace {

// llrint uses the current floating-point rounding mode, which by default rounds to nearest with
// ties to even.
uint32_t nearest_value(float x) {
  const auto v = std::llrint(x);
  return static_cast<uint32_t>(v);
}

// The self-test's servos: module-level, as their PWM threads use them for as long as
// they run.
SERVO_struct_t& test_servo(int n) {
  static auto* servos = new SERVO_struct_t[3];
  return servos[n];
}

}  // namespace

void SERVO_SetLimits(SERVO_struct_t& servo, uint32_t min, uint32_t mid, uint32_t max) {
  servo.min_value = min;
  servo.mid_value = mid;
  servo.max_value = max;
  servo.angle = 0;
}

void SERVO_Setup(SERVO_struct_t& servo, int32_t hdrpin, int32_t nr, uint32_t range, uint32_t min,
                 uint32_t mid, uint32_t max, const std::string& description, double freq) {
  SERVO_SetLimits(servo, min, mid, max);
  GPIO_SetStruct(servo.HWAccess, PWMSW, nr, hdrpin_to_gpio(hdrpin), description, 0);
  pwm_SetStruct(servo.HWAccess, 0, freq, range, mid);
  pwm_SetClock(servo.HWAccess);
}

void SERVO_Write(SERVO_struct_t& servo, int32_t angle) {
  // The clamped angle is what gets stored. With the self-test's limits 30, 80, 130: -90 gives 30 +
  // 50·90/180 = 55, 0 gives 80, 90 gives 80 + 4500/180 = 105, and 200 clamps to 180 and gives 130.
  servo.angle = std::clamp(angle, -180, 180);
  const int32_t a = servo.angle;
  uint32_t value = servo.mid_value;
  if (a < 0) {
    // The span is computed in 64 bits, so a minimum above the midpoint gives a negative span
    // instead of an unsigned wrap.
    const auto span = static_cast<float>(int64_t{servo.mid_value} - int64_t{servo.min_value});
    value = nearest_value(static_cast<float>(servo.min_value) +
                          span * static_cast<float>(180 + a) / 180.0f);
  } else if (a > 0) {
    const int64_t product = (int64_t{servo.max_value} - int64_t{servo.mid_value}) * a;
    value =
        nearest_value(static_cast<float>(servo.mid_value) + static_cast<float>(product) / 180.0f);
  }
  pwm_Write(servo.HWAccess, value);
}

void SERVO_Test() {
  struct Settings {
    const char* description;
    int32_t hdrpin, nr;
  };
  constexpr Settings kServos[] = {
      {"SERVO YAW", 15, 1}, {"SERVO PITCH", 16, 2}, {"SERVO ROLL", 18, 3}};
  for (int n = 0; n < 3; ++n)
    SERVO_Setup(test_servo(n), kServos[n].hdrpin, kServos[n].nr, 1000, 30, 80, 130,
                kServos[n].description, 50.0);
  for (int n = 0; n < 3; ++n) {
    // Returns at the first record whose setup fails, and the servos before it stay set up.
    if (!GPIO_Setup(test_servo(n).HWAccess)) {
      LOG_Line(Log_ERROR, "SERVO_Test: could not be initialized");
      return;
    }
  }
  do {
    base::print_line("SERVO_Test: control loop, not ready and still under development");
  } while (core::selftest_wait(1000));
}

}  // namespace pinwork
