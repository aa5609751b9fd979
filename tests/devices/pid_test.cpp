/*
 * Checks the PID controller against a table of cases and two scenario tests. Each row builds a
 * PID_Struct_t with PID_Init, sets the integral-reset and derivative-suppression switches, and
 * feeds its (set point, process value) pairs to PID_Calc in order. It then compares every output,
 * the final integral and the call count. One test shows that PID_Reset clears the run state but
 * keeps gains and switches. The last test runs the endless PID_Test2 in a forked child whose
 * standard output goes into a pipe, reads two lines and kills the child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <pinwork/pinwork.hpp>
#include <string>
#include <vector>

namespace pinwork {
namespace {

// One table row. outputs[i] is the expected result of calls[i], so outputs needs at least as many
// entries as calls. integral_after is compared with the integral left after the last call.
struct PidCase {
  const char* name;
  double kp, ki, kd, min_out, max_out;
  bool int_reset, dif_suppress;
  std::vector<std::pair<double, double>> calls;  // set point, process value
  std::vector<double> outputs;
  double integral_after;
};

// gtest shows the case by its name in listings and failure messages instead of dumping its bytes.
void PrintTo(const PidCase& c, std::ostream* os) { *os << c.name; }

class PidTable : public testing::TestWithParam<PidCase> {};

TEST_P(PidTable, OutputsAndIntegral) {
  const PidCase& c = GetParam();
  PID_Struct_t pid;
  PID_Init(pid, c.kp, c.ki, c.kd, c.min_out, c.max_out);
  PID_SetIntReset(pid, c.int_reset);
  PID_SetDifSuppress(pid, c.dif_suppress);
  for (size_t i = 0; i < c.calls.size(); ++i)
    EXPECT_DOUBLE_EQ(PID_Calc(pid, c.calls[i].first, c.calls[i].second), c.outputs[i])
        << "call " << i;
  // The integral still sums the errors even with Ki 0 and is held by the output limits, which is
  // why LimitsInWrongOrder expects -10 here.
  EXPECT_DOUBLE_EQ(pid.integral, c.integral_after);
  // calc_count goes up by one per PID_Calc call.
  EXPECT_EQ(pid.calc_count, c.calls.size());
}

// Each test is named after its row's name. The derivative rows show the term is -Kd times the
// change of process value, not of error: pv 100 to 102 with Kd 5 gives -10, and pv 0 to -1 with Kd
// 1 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Pid, PidTable,
    testing::Values(
        PidCase{"ProportionalAndOutputLimit",
                1,
                0,
                0,
                -10,
                10,
                false,
                false,
                {{5, 0}, {50, 0}, {-50, 0}},
                {5, 10, -10},
                0},
        // Error 4 each time: integral 4, 8, then held at 10.
        PidCase{"IntegralHeldAtLimit",
                0,
                1,
                0,
                -10,
                10,
                false,
                false,
                {{4, 0}, {4, 0}, {4, 0}},
                {4, 8, 10},
                10},
        // Integral 6 then error -1: restarts from 0 and becomes -Ki.
        PidCase{"IntegralResetOnSignChange",
                0,
                1,
                0,
                -10,
                10,
                true,
                false,
                {{6, 0}, {-1, 0}},
                {6, -1},
                -1},
        PidCase{
            "NoResetWithoutSwitch", 0, 1, 0, -10, 10, false, false, {{6, 0}, {-1, 0}}, {6, 5}, 5},
        // A zero error counts as non-negative, so a negative integral restarts.
        PidCase{"ZeroErrorResetsNegativeIntegral",
                0,
                1,
                0,
                -10,
                10,
                true,
                false,
                {{-3, 0}, {0, 0}},
                {-3, 0},
                0},
        // First call learns the process value, so a large Kd adds nothing yet.
        PidCase{"FirstCallHasNoDerivative",
                0,
                0,
                5,
                -1000,
                1000,
                false,
                false,
                {{0, 100}, {0, 102}},
                {0, -10},
                0},
        // Errors 10 then 8 (shrinking): derivative dropped although pv moved.
        PidCase{"DerivativeSuppressedWhileErrorShrinks",
                0,
                0,
                1,
                -100,
                100,
                false,
                true,
                {{10, 0}, {10, 2}},
                {0, 0},
                0},
        // Errors 8 then 9 (growing): derivative stays.
        PidCase{"DerivativeKeptWhileErrorGrows",
                0,
                0,
                1,
                -100,
                100,
                false,
                true,
                {{8, 0}, {8, -1}},
                {0, 1},
                0},
        PidCase{"DerivativeWithoutSuppression",
                0,
                0,
                1,
                -100,
                100,
                false,
                false,
                {{10, 0}, {10, 2}},
                {0, -2},
                0},
        // Limits in the wrong order: a value below min_out ends there, any other at max_out.
        PidCase{"LimitsInWrongOrder",
                1,
                0,
                0,
                10,
                -10,
                false,
                false,
                {{5, 0}, {20, 0}},
                {-10, -10},
                -10},
        PidCase{"ValueOnLimitPassesUnchanged", 1, 0, 0, -10, 10, false, false, {{10, 0}}, {10}, 0}),
    [](const testing::TestParamInfo<PidCase>& info) { return std::string(info.param.name); });

TEST(Pid, ResetKeepsSettingsAndRelearnsProcessValue) {
  PID_Struct_t pid;
  PID_Init(pid, 2, 0.5, 3, -100, 100);
  PID_SetIntReset(pid, true);
  PID_SetDifSuppress(pid, true);
  // The two calls leave a positive integral and a remembered process value of 4 for the reset to
  // clear.
  PID_Calc(pid, 10, 0);
  PID_Calc(pid, 10, 4);
  PID_Reset(pid);
  EXPECT_TRUE(pid.first_call);
  EXPECT_EQ(pid.calc_count, 0u);
  EXPECT_EQ(pid.integral, 0.0);
  EXPECT_TRUE(pid.int_reset);
  EXPECT_TRUE(pid.dif_suppress);
  // In the final call, error -40 gives 2·-40 from Kp plus 0.5·-40 from an integral restarted at 0,
  // which is -100, exactly on min_out. A leftover process value of 4 would add a derivative of
  // -3·46.
  EXPECT_EQ(pid.Kd, 3);
  // No derivative jump from the old run's process value.
  EXPECT_DOUBLE_EQ(PID_Calc(pid, 10, 50), 2 * -40 + 0.5 * -40);
}

// The demonstration never returns: run it in a child and read its first two lines.
TEST(Pid, Test2PrintsSettingsThenFirstStep) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Flushes pending output first so the forked child does not write a second copy of it.
  fflush(stdout);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's standard output now goes into the pipe, and the child keeps only the write end.
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    PID_Test2();
  }
  // Closing the parent's write end lets fgets see end of file if the child exits early, instead of
  // blocking.
  close(pipe_fds[1]);
  FILE* from_child = fdopen(pipe_fds[0], "r");
  char line[256];
  std::vector<std::string> lines;
  while (lines.size() < 2 && std::fgets(line, sizeof line, from_child)) lines.emplace_back(line);
  // The child would run forever, so it is killed and then reaped so that no zombie is left.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::fclose(from_child);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "PID_Test2 Kp:1.10 Ki:0.20 Kd:0.10\n");
  // Error 47: 1.1*47 + 0.2*47 = 61.1, held at the limit 25.
  EXPECT_EQ(lines[1], "PID_Test: SetPoint:  47.00  NewVal:   0.00   delta: 25.00000000\n");
}

}  // namespace
}  // namespace pinwork
