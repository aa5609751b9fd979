#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>

namespace pinwork {

// One discrete PID loop, owned by the caller. The derivative acts on the process
// value; the integral and the output are held within min_out..max_out.
struct PID_Struct_t {
  bool first_call;
  bool int_reset;
  bool dif_suppress;
  uint32_t calc_count;
  double Kp;
  double Ki;
  double Kd;
  double integral;
  double last_pv;
  double min_out;
  double max_out;
  double last_abs_err;
};

/// Starts a new run: counters, integral and history cleared; settings kept.
PINWORK_API void PID_Reset(PID_Struct_t& pid);
/// Resets the record, switches both refinements off and stores gains and limits.
PINWORK_API void PID_Init(PID_Struct_t& pid, double Kp, double Ki, double Kd, double min_out,
                          double max_out);
/// Resets the integral whenever the error's sign differs from the integral's.
PINWORK_API void PID_SetIntReset(PID_Struct_t& pid, bool on);
/// Drops the derivative term while the error magnitude shrinks.
PINWORK_API void PID_SetDifSuppress(PID_Struct_t& pid, bool on);
/// One controller period: returns the output for set point sp and process value pv.
PINWORK_API double PID_Calc(PID_Struct_t& pid, double sp, double pv);
/// Prints a simulated control loop, one line per second, until a stop of the self-tests.
PINWORK_API void PID_Test2();

}  // namespace pinwork
