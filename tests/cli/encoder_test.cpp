// encoder on the simulated board's quadrature encoder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"
#include "stop.hpp"

using namespace pinwork;

namespace {

const sim::EncoderPins kPins{22, 23, 24};  // header pins 15, 16 and 18

class CliEncoder : public testing::Test {
 protected:
  // A fresh start, so that the level reads count from 0 for this command.
  void SetUp() override { sim::restart("pi2b"); }
  void TearDown() override { sim::restart("pi2b"); }
};

// Whether the tool has written its first reading: run_cli captures standard output into a
// file, which descriptor 1 names while the tool runs (before that it may be a pipe or a
// terminal, which must not be read).
bool reading_written() {
  struct stat target {};
  if (::fstat(1, &target) != 0 || !S_ISREG(target.st_mode)) return false;
  std::ifstream out("/proc/self/fd/1");
  for (std::string line; std::getline(out, line);)
    if (line.rfind("Counter: ", 0) == 0) return true;
  return false;
}

TEST_F(CliEncoder, PrintsCounterAndSwitchChangesUntilStopped) {
  sim::encoder_set_state(kPins, 2);  // at rest: both signals high
  std::thread user([] {
    // The turn starts after the first reading is out, however late the tool gets to it.
    while (!reading_written()) wait_milliseconds(1);
    sim::encoder_turn(kPins, 4, 0, true);
    sim::encoder_press(kPins, 150, true);
    cli::request_stop();
  });
  auto result = run_cli({"encoder"});
  user.join();
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  auto lines = lines_of(result.out);
  ASSERT_GE(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0], "encoder on header pins 15 (A), 16 (B), 18 (switch)");
  EXPECT_EQ(lines[1], "Counter: 0 Cycles: 0 Switch: 0");
  EXPECT_EQ(lines.back(), "Counter: 4 Cycles: 1 Switch: 1");
  // The sampling thread has ended: the inputs no longer get sampled.
  const uint64_t reads = sim::level_reads(kPins.a);
  wait_milliseconds(20);
  EXPECT_EQ(sim::level_reads(kPins.a), reads);
}

TEST_F(CliEncoder, PinsWithoutAPlainGpioFail) {
  auto ground = run_cli({"encoder", "--b", "9", "--for", "0.1"});
  EXPECT_EQ(ground.status, cli::kFailed);
  EXPECT_EQ(ground.err, "pinwork encoder: header pin 9 is ground\n");
}

TEST_F(CliEncoder, MalformedOrMissingArgumentsAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"encoder", "--a", "0"},
      {"encoder", "--switch", "41"},
      {"encoder", "--steps", "0"},
      {"encoder", "--steps", "256"},
      {"encoder", "--max", "0"},
      {"encoder", "--max", "4294967295"},
      {"encoder", "--no-switch", "--switch", "18"},
      {"encoder", "--for", "-1"},
      {"encoder", "extra"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

}  // namespace
