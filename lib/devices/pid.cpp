/*
 * Implements a discrete PID controller on a caller-owned PID_Struct_t. PID_Init sets the gains and
 * output limits and clears the history through PID_Reset, and the two setters enable optional
 * behaviours. PID_Calc is called once per sample with a set point and a process value; both the
 * integral and the output are clamped to the same limits. PID_Test2 runs the controller against a
 * process that simply adds each output to its value.
 */
#include <cmath>
#include <cstdio>
#include <pinwork/pinwork.hpp>

#include "core/selftest_stop.hpp"

namespace pinwork {

namespace {

// Lower limit first: with the limits in the wrong order a value below min_out
// still ends at min_out.
double limited(const PID_Struct_t& pid, double value) {
  if (value < pid.min_out) return pid.min_out;
  if (value > pid.max_out) return pid.max_out;
  return value;
}

}  // namespace

// Gains, limits and option flags are kept, and the next PID_Calc starts with no derivative
// history.
void PID_Reset(PID_Struct_t& pid) {
  pid.calc_count = 0;
  pid.integral = 0.0;
  pid.last_pv = 0.0;
  pid.last_abs_err = 0.0;
  pid.first_call = true;
}

void PID_Init(PID_Struct_t& pid, double Kp, double Ki, double Kd, double min_out, double max_out) {
  PID_Reset(pid);
  pid.int_reset = false;
  pid.dif_suppress = false;
  pid.Kp = Kp;
  pid.Ki = Ki;
  pid.Kd = Kd;
  pid.min_out = min_out;
  pid.max_out = max_out;
}

void PID_SetIntReset(PID_Struct_t& pid, bool on) { pid.int_reset = on; }

void PID_SetDifSuppress(PID_Struct_t& pid, bool on) { pid.dif_suppress = on; }

double PID_Calc(PID_Struct_t& pid, double sp, double pv) {
  ++pid.calc_count;
  const double error = sp - pv;
  const double abs_error = std::fabs(error);
  const double p = pid.Kp * error;
  // With int_reset the integral restarts from 0 when the error's sign differs from the integral's.
  // Example: an integral of 3 and an error of -0.5 drop it; an error of exactly 0 counts as
  // positive.
  if (pid.int_reset && (error >= 0) != (pid.integral >= 0)) pid.integral = 0.0;
  pid.integral = limited(pid, pid.integral + pid.Ki * error);
  if (pid.first_call) {
    // The first call has no history: the derivative starts from this process value.
    pid.first_call = false;
    pid.last_pv = pv;
    pid.last_abs_err = 0.0;
  }
  // The derivative works on the process value, so a set-point step gives no kick. It is subtracted
  // because a rising value should lower the output.
  double d = pid.Kd * (pv - pid.last_pv);
  pid.last_pv = pv;
  if (pid.dif_suppress) {
    // With dif_suppress the derivative counts only while the error holds or grows, and is dropped
    // while the error shrinks.
    if (abs_error < pid.last_abs_err) d = 0.0;
    pid.last_abs_err = abs_error;
  }
  return limited(pid, (p + pid.integral) - d);
}

void PID_Test2() {
  static constexpr double kSetPoints[] = {1, 0, -1, 0, 2, 3, -1, 0};
  static constexpr int kStepsPerSetPoint = 16;
  PID_Struct_t pid;
  PID_Init(pid, 1.1, 0.2, 0.1, -25.0, 25.0);
  PID_SetIntReset(pid, true);
  PID_SetDifSuppress(pid, true);
  std::printf("PID_Test2 Kp:%.2f Ki:%.2f Kd:%.2f\n", pid.Kp, pid.Ki, pid.Kd);
  std::fflush(stdout);
  double pv = 0.0;
  // This runs until a stop: each of the eight set points, times 47, holds for 16 one-second steps,
  // and then the sequence repeats.
  for (unsigned step = 0;; ++step) {
    const double sp = kSetPoints[(step / kStepsPerSetPoint) % 8] * 47;
    const double out = PID_Calc(pid, sp, pv);
    std::printf("PID_Test: SetPoint:%7.2f  NewVal:%7.2f   delta:%12.8f\n", sp, pv, out);
    std::fflush(stdout);
    pv += out;
    if (!core::selftest_wait(1000)) break;
  }
}

}  // namespace pinwork
