// pid-demo: the controller against its simulated process.
#include <gtest/gtest.h>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

// With 17 steps the output is one header line plus one line per step, which is why 18 lines are
// expected.
TEST(CliPid, DemoPrintsEachStepOfTheLoop) {
  auto demo = run_cli({"pid-demo", "--steps", "17", "--period", "0"});
  EXPECT_EQ(demo.status, cli::kOk) << demo.err;
  auto lines = lines_of(demo.out);
  ASSERT_EQ(lines.size(), 18u) << demo.out;
  EXPECT_EQ(lines[0], "PID Kp:1.10 Ki:0.20 Kd:0.10, output within -25.00..25.00");
  // Both outputs are held at the limit; then the integral restarts as the error turns.
  EXPECT_EQ(lines[1], "SetPoint:  47.00  NewVal:   0.00   delta: 25.00000000");
  EXPECT_EQ(lines[2], "SetPoint:  47.00  NewVal:  25.00   delta: 25.00000000");
  EXPECT_EQ(lines[3], "SetPoint:  47.00  NewVal:  50.00   delta: -3.90000000");
  // Step 17 opens the second set point, since each set point lasts 16 steps.
  EXPECT_EQ(lines[17].rfind("SetPoint:   0.00  ", 0), 0u) << "16 steps per set point";

  // With only Kp of 1 and a limit of 10, the first step's output would be 1 × 47 = 47, so it is
  // clamped to 10.
  auto gains =
      run_cli({"pid-demo", "--kp", "1", "--ki", "0", "--kd", "0", "--limit", "10", "--steps", "1"});
  EXPECT_EQ(gains.status, cli::kOk) << gains.err;
  EXPECT_EQ(gains.out,
            "PID Kp:1.00 Ki:0.00 Kd:0.00, output within -10.00..10.00\n"
            "SetPoint:  47.00  NewVal:   0.00   delta: 10.00000000\n");
}

TEST(CliPid, MalformedArgumentsAreUsageErrors) {
  // Each case is a whole argument list: zero steps, a negative period, a non-numeric gain, a zero
  // limit and a stray positional word.
  const std::vector<std::string> cases[] = {
      {"pid-demo", "--steps", "0"}, {"pid-demo", "--period", "-1"}, {"pid-demo", "--kp", "x"},
      {"pid-demo", "--limit", "0"}, {"pid-demo", "extra"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

}  // namespace
