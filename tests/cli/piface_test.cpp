// piface on the simulated board's port expanders.
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

// This is the register read back after each step as a board's output byte.
constexpr uint8_t kGPIOA = 0x12;

class CliPiface : public testing::Test {
 protected:
  // Two simulated expander boards are attached, addressed below as boards 0 and 1.
  void SetUp() override { sim::piface_attach(2); }
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliPiface, InitPrintsTheWorkingConfiguration) {
  auto init = run_cli({"piface", "init"});
  EXPECT_EQ(init.status, cli::kOk) << init.err;
  EXPECT_EQ(init.out, "IOCON  0x08\nGPIOA  0x00\nIODIRA 0x00\nIODIRB 0xFF\nGPPUB  0xFF\n");
}

TEST_F(CliPiface, OutputsRelaysAndInputsOfTheChosenBoard) {
  // Both boards are initialised first, so each GPIOA starts at 0x00 before the steps.
  ASSERT_EQ(run_cli({"piface", "init"}).status, cli::kOk);
  ASSERT_EQ(run_cli({"piface", "--board", "1", "init"}).status, cli::kOk);
  struct Step {
    std::vector<std::string> args;
    uint8_t board0, board1;  // GPIOA afterwards
  };
  // The steps build on each other. Output 3 sets bit 2 (0x04) and relay 2 adds bit 1 (0x06) on
  // board 1, with --board accepted after the action and ON in capitals. --port 0x84 writes board
  // 0's whole byte, and output 8 off then clears bit 7, leaving 0x04.
  const Step steps[] = {
      {{"piface", "--board", "1", "write", "3", "on"}, 0x00, 0x04},
      {{"piface", "relay", "2", "ON", "--board", "1"}, 0x00, 0x06},
      {{"piface", "write", "--port", "0x84"}, 0x84, 0x06},
      {{"piface", "write", "8", "off"}, 0x04, 0x06},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step.args));
    auto result = run_cli(step.args);
    EXPECT_EQ(result.status, cli::kOk) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(sim::piface_register(0, kGPIOA), step.board0);
    EXPECT_EQ(sim::piface_register(1, kGPIOA), step.board1);
  }

  // Inputs 0x05 set bits 0 and 2, so input 3 reads 1 and input 2 reads 0. --outputs reads back
  // board 1's 0x06 instead, where output 2 is bit 1. Board 0's untouched inputs read 00.
  sim::piface_set_inputs(1, 0x05);
  const std::pair<std::vector<std::string>, std::string> reads[] = {
      {{"piface", "--board", "1", "read"}, "05\n"},
      {{"piface", "--board", "1", "read", "3"}, "1\n"},
      {{"piface", "--board", "1", "read", "2"}, "0\n"},
      {{"piface", "--board", "1", "read", "--outputs"}, "06\n"},
      {{"piface", "--board", "1", "read", "2", "--outputs"}, "1\n"},
      {{"piface", "read"}, "00\n"},
  };
  for (const auto& [args, out] : reads) {
    SCOPED_TRACE(testing::PrintToString(args));
    auto result = run_cli(args);
    EXPECT_EQ(result.status, cli::kOk) << result.err;
    EXPECT_EQ(result.out, out);
  }
}

TEST_F(CliPiface, MalformedOrMissingArgumentsAreUsageErrors) {
  // The cases are: no subcommand, board 4, write without a pin or a state, pin 9 above 8, an
  // unknown state, a port above one byte, a port combined with a pin, relay 3, relay without a
  // state, read of pin 0 and an unknown test mode.
  const std::vector<std::string> cases[] = {
      {"piface"},
      {"piface", "--board", "4", "init"},
      {"piface", "write"},
      {"piface", "write", "3"},
      {"piface", "write", "9", "on"},
      {"piface", "write", "3", "dim"},
      {"piface", "write", "--port", "0x100"},
      {"piface", "write", "--port", "1", "3", "on"},
      {"piface", "relay", "3", "on"},
      {"piface", "relay", "1"},
      {"piface", "read", "0"},
      {"piface", "test", "sideways"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

}  // namespace
