// A PID loop against a simulated process that integrates the controller's output.
#include <cstdio>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "progress.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

// Gains, output limit, step count and step period, with the defaults that the help texts name.
struct PidArgs {
  double kp = 1.1;
  double ki = 0.2;
  double kd = 0.1;
  double limit = 25.0;
  int32_t steps = 128;
  int32_t period_ms = 1000;
};

// Set points, times 47, each held for 16 steps: a step up, back, down, back and a climb.
constexpr double kSetPoints[] = {1, 0, -1, 0, 2, 3, -1, 0};
constexpr int kStepsPerSetPoint = 16;

// Formats into a 128-byte buffer; longer output is cut at 127 characters.
template <class... Numbers>
std::string format(const char* pattern, Numbers... numbers) {
  char line[128];
  std::snprintf(line, sizeof line, pattern, numbers...);
  return line;
}

int run_pid_demo(const PidArgs& args) {
  PID_Struct_t pid;
  // The controller's output is kept within -limit..limit.
  PID_Init(pid, args.kp, args.ki, args.kd, -args.limit, args.limit);
  PID_SetIntReset(pid, true);
  PID_SetDifSuppress(pid, true);
  say(format("PID Kp:%.2f Ki:%.2f Kd:%.2f, output within %.2f..%.2f", args.kp, args.ki, args.kd,
             -args.limit, args.limit));
  double value = 0.0;
  for (int32_t step = 0; step < args.steps && !stop_requested(); ++step) {
    // Steps 0-15 use 47, 16-31 use 0, 32-47 use -47; step 128 wraps to index 0, so the default 128
    // steps meet each set point once.
    const double set_point = kSetPoints[(step / kStepsPerSetPoint) % 8] * 47;
    // The simulated process is `value` itself, which adds up each output below.
    const double output = PID_Calc(pid, set_point, value);
    say(format("SetPoint:%7.2f  NewVal:%7.2f   delta:%12.8f", set_point, value, output));
    value += output;
    // No wait follows the last step, so N steps wait N-1 periods.
    if (step + 1 == args.steps) break;
    show_progress("PID demo", step + 1, args.steps,
                  (args.steps - step - 1) * args.period_ms / 1000.0);
    // Ctrl-C cuts the wait short, and the loop condition then ends the run.
    wait_or_stop(std::chrono::milliseconds(args.period_ms));
  }
  end_progress();
  return ran_in_full("pid-demo", "the last step");
}

}  // namespace

void add_pid_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<PidArgs>();
  auto* demo = app.add_subcommand(
      "pid-demo",
      "Run a PID controller against a simulated process that adds up its output, one step "
      "a period, and print each step");
  demo->add_option("--kp", args->kp, "Proportional gain (default 1.1)");
  demo->add_option("--ki", args->ki, "Integral gain per step (default 0.2)");
  demo->add_option("--kd", args->kd, "Derivative gain per step (default 0.1)");
  demo->add_option("--limit", args->limit, "Output and integral within -LIMIT..LIMIT (default 25)")
      ->check(positive_number());
  add_number(demo, "--steps", args->steps, "Steps to run (default 128, eight set points)", 1,
             0x7FFFFFFF);
  add_number(demo, "--period", args->period_ms, "Milliseconds per step (default 1000)", 0, 3600000);
  on_run(
      demo, command, [args] { return run_pid_demo(*args); }, false);
}

}  // namespace pinwork::cli
