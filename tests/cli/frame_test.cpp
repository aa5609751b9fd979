// The tool's frame: global options, usage errors, help, exit statuses.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "run_cli.hpp"
#include "support/host_board.hpp"

using namespace pinwork;

namespace {

class CliFrame : public testing::Test {
 protected:
  // --sim runs leave another board simulated; pi2b is restored after each test.
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliFrame, UsageErrorsGiveOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string names;
  };
  const Case cases[] = {
      {{}, "subcommand is required"},
      {{"nosuchcommand"}, "nosuchcommand"},
      {{"--sim", "nope", "info"}, "unknown board nope"},
      {{"--sim"}, "--sim"},
      {{"--log", "loud", "info"}, "unknown log level loud"},
      {{"--log", "8", "info"}, "unknown log level 8"},
      {{"info", "extra"}, "extra"},
  };
  // Every usage error gives status kUsage, nothing on standard output, and a single stderr line
  // that starts with "pinwork: " and names the offending text.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto result = run_cli(c.args);
    EXPECT_EQ(result.status, cli::kUsage);
    EXPECT_EQ(result.out, "");
    auto lines = lines_of(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0].rfind("pinwork: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
  }
}

TEST_F(CliFrame, EverySubcommandHasHelp) {
  auto top = run_cli({"--help"});
  EXPECT_EQ(top.status, cli::kOk);
  // Each subcommand appears in the top help and has its own help, which goes to standard output.
  for (const auto& name : cli::subcommand_names()) {
    SCOPED_TRACE(name);
    EXPECT_NE(top.out.find(name), std::string::npos);
    auto help = run_cli({name, "--help"});
    EXPECT_EQ(help.status, cli::kOk);
    EXPECT_NE(help.out.find("Usage: pinwork " + name), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

TEST_F(CliFrame, LogTakesNamesInAnyCaseAndNumbers) {
  // Names match in any case; numbers may be decimal or hex, so 0x3 and 3 name the same level.
  const std::pair<std::string, t_ErrorLevel> cases[] = {
      {"debug", LOG_DEBUG}, {"NONE", LOG_NONE}, {"Error", Log_ERROR},
      {"0", LOG_All},       {"5", Log_ERROR},   {"0x3", Log_NOTICE},
  };
  for (const auto& [text, level] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(run_cli({"--log", text, "info"}).status, cli::kOk);
    // The level chosen with --log is still set after the run returns.
    EXPECT_EQ(LOG_GetLevel(), level);
  }
}

TEST_F(CliFrame, SimRestartsOnTheNamedBoard) {
  auto pi1 = run_cli({"--sim", "pi1b", "info"});
  EXPECT_EQ(pi1.status, cli::kOk);
  EXPECT_NE(pi1.out.find("rpi HW   : BCM2708\n"), std::string::npos) << pi1.out;
  // --sim pi1b gives header revision 2, and the custom board with code 0002 gives revision 1.
  EXPECT_EQ(rpi_hdrrev(), 2);
  auto custom = run_cli({"--sim=custom:BCM2708:0002", "info"});
  EXPECT_EQ(custom.status, cli::kOk);
  EXPECT_EQ(rpi_hdrrev(), 1);
}

TEST_F(CliFrame, UnsupportedBoardFailsInOneLine) {
  // Skipped on real hardware, where the host restart would not fail.
  SKIP_ON_BOARD();
  // A simulated board the library refuses keeps its start line; the bare host gets a hint
  // about simulated boards instead.
  const std::pair<void (*)(), std::string> cases[] = {
      {+[] { sim::restart("bcm2835"); }, ""},
      {+[] { sim::restart_host(); },
       "pinwork: this machine is not a supported Raspberry Pi; try a simulated board: pinwork "
       "--sim pi4b <command> (boards: " +
           cli::simulated_boards() + ")\n"},
  };
  for (const auto& [restart, err] : cases) {
    testing::internal::CaptureStderr();
    restart();
    // The restart's own stderr is captured to check that start-up logged exactly one error line.
    std::string start_log = testing::internal::GetCapturedStderr();
    auto result = run_cli({"info"});
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(result.out, "");
    // The refused simulated board adds nothing to stderr; the bare host gets a hint listing the
    // simulated boards.
    EXPECT_EQ(result.err, err);
    auto lines = lines_of(start_log);
    ASSERT_EQ(lines.size(), 1u) << start_log;
    EXPECT_NE(lines[0].find("ERR pinwork: not running on supported rpi HW"), std::string::npos);
  }
}

}  // namespace
