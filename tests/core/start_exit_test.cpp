/*
 * Checks what the library writes at start and exit and how the process ends. Each ProcessCase runs
 * exit_probe in a child with chosen arguments and PINWORK_SIM. It expects an exit code, a regex
 * matching all of standard error, and empty standard output. The in-process tests use
 * sim::restart, which reruns the exit and start with another simulated board and returns false for
 * an unknown name. Tests that change the board end by restarting pi2b, so later tests find the
 * usual one.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "core/child_process.hpp"
#include "support/host_board.hpp"
#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing::run_child;

// kStamp already ends with the space, so each expected line is kStamp followed by the tag.
const std::string kStamp = testing_support::kLogStamp + " ";
const std::string kUnsupported = kStamp + "ERR pinwork: not running on supported rpi HW\n";

// The code is right-aligned in three characters, as the cases' "  3" and " 42" show.
std::string exit_line(const std::string& code) {
  return kStamp + "ERR pinwork_exit: Exitcode: " + code + "\n";
}

struct ProcessCase {
  const char* title;
  std::map<std::string, std::string> env;
  std::vector<std::string> args;  // exit code first, then the probe's options
  int exit_code;
  std::string err_pattern;
};

TEST(StartExit, WholeProcessWritesExactlyTheseLines) {
  SKIP_ON_BOARD();
  const std::map<std::string, std::string> host, pi2b{{"PINWORK_SIM", "pi2b"}};
  // A zero status writes no exit line, whether main returns or calls exit. Only the low eight bits
  // reach the parent: -1 ends as 255 and 256 as 0, and the exit line shows that truncated value.
  // An urgent threshold hides the error-level exit line. An unknown board name logs its own error
  // before the unsupported line.
  const ProcessCase cases[] = {
      {"host, return 0", host, {"0"}, 0, kUnsupported},
      {"host, exit(0)", host, {"0", "exit"}, 0, kUnsupported},
      {"host, exit(3)", host, {"3", "exit"}, 3, kUnsupported + exit_line("  3")},
      {"host, return 3", host, {"3"}, 3, kUnsupported + exit_line("  3")},
      {"host, return 255", host, {"255"}, 255, kUnsupported + exit_line("255")},
      {"host, exit(-1) ends with 255", host, {"-1", "exit"}, 255, kUnsupported + exit_line("255")},
      {"host, exit(256) ends cleanly", host, {"256", "exit"}, 0, kUnsupported},
      {"empty PINWORK_SIM is the host", {{"PINWORK_SIM", ""}}, {"0"}, 0, kUnsupported},
      {"pi2b, return 0", pi2b, {"0"}, 0, ""},
      {"pi2b, exit(1)", pi2b, {"1", "exit"}, 1, exit_line("  1")},
      {"pi2b, exit(42)", pi2b, {"42", "exit"}, 42, exit_line(" 42")},
      {"pi2b, threshold above errors", pi2b, {"1", "urgent"}, 1, ""},
      {"bcm2835 is unsupported", {{"PINWORK_SIM", "bcm2835"}}, {"0"}, 0, kUnsupported},
      {"unknown board name",
       {{"PINWORK_SIM", "pi9z"}},
       {"2"},
       2,
       kStamp + "ERR pinwork: unknown simulated board PINWORK_SIM=pi9z\n" + kUnsupported +
           exit_line("  2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The probe's program name goes first, then the case's code and options.
    std::vector<std::string> argv{PINWORK_EXIT_PROBE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto result = run_child(argv, c.env);
    // Stops the case when the child was ended by a signal, since WEXITSTATUS would then mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(result.status));
    EXPECT_EQ(WEXITSTATUS(result.status), c.exit_code);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err_pattern))) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST(StartExit, Pi2ProcessShowsItsBoard) {
  // With a simulated pi2b the info lines go to standard output and standard error stays empty.
  auto result = run_child({PINWORK_EXIT_PROBE, "0", "info"}, {{"PINWORK_SIM", "pi2b"}});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "rpi Snr  : 00000000c3b2a1f0\n"
            "rpi HW   : BCM2709\n"
            "rpi proc : 0\n"
            "rpi rev  : rev3;1GB;PI2B;a01041;40\n"
            "rpi mips : 38.40\n"
            "rpi Freq : 600000;900000;900000;Hz\n");
}

TEST(StartExit, HostProcessKnowsNoBoard) {
  SKIP_ON_BOARD();
  auto result = run_child({PINWORK_EXIT_PROBE, "0", "info"});
  // On the host the hardware line is printed, but with an empty value.
  EXPECT_NE(result.out.find("rpi HW   : \n"), std::string::npos) << result.out;
}

// A restart runs the exit and the start again, so it puts the start's values back.
TEST(StartExit, RestartResetsThresholdAndIdentity) {
  ASSERT_TRUE(sim::restart("pi1b"));
  // Changing the threshold between restarts makes the second restart's reset to Log_WARNING
  // visible.
  LOG_SetLevel(LOG_NONE);
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_EQ(LOG_GetLevel(), Log_WARNING);
  EXPECT_EQ(rpi_hw(), "BCM2709");
  EXPECT_EQ(rpi_revnum(), 3);
}

TEST(StartExit, RestartOnUnknownBoardBehavesAsUnsupported) {
  ::testing::internal::CaptureStderr();
  // The false result still leaves the simulation active, with the board unsupported and all
  // identity values empty.
  EXPECT_FALSE(sim::restart("nonsense"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      err, std::regex(kStamp + "ERR pinwork: unknown simulated board PINWORK_SIM=nonsense\n" +
                      kUnsupported)))
      << err;
  EXPECT_TRUE(sim::active());  // never the host's hardware
  EXPECT_FALSE(board_supported());
  EXPECT_EQ(rpi_hw(), "");
  EXPECT_EQ(rpi_freq(), ";;;Hz");
  ASSERT_TRUE(sim::restart("pi2b"));
}

TEST(StartExit, UnsupportedSocStopsTheStart) {
  ::testing::internal::CaptureStderr();
  // The simulation restarts, but the start refuses the board and stops, while the base page still
  // reads 0x20000.
  EXPECT_TRUE(sim::restart("bcm2835"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(err, std::regex(kUnsupported))) << err;
  EXPECT_FALSE(board_supported());
  EXPECT_EQ(peripheral_base_page(), 0x20000);
  ASSERT_TRUE(sim::restart("pi2b"));
}

// Without a supported board or without mapped registers the start leaves the devices
// unset: no transmitter pin, and the bus records closed so no request reaches a node.
TEST(StartExit, StartStoppedEarlySetsUpNoDevice) {
  ASSERT_TRUE(sim::restart("pi2b"));
  ASSERT_NE(BB_GetPin(), 0);
  // Checked after each early-stopped start: the pin reads 0, and an SPI register read gives 0xFF
  // with no message or mode request on the simulated bus. Its logged error is captured and
  // dropped.
  const auto start_devices_untouched = [](const char* title) {
    SCOPED_TRACE(title);
    EXPECT_EQ(BB_GetPin(), 0);
    sim::spi_clear(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(spi_reg_read(1, 2), 0xFF);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sim::spi_state(0).messages.empty());
    EXPECT_EQ(sim::spi_state(0).mode_requests, 0u);
  };
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(sim::restart("bcm2835"));
  ::testing::internal::GetCapturedStderr();
  start_devices_untouched("unsupported board");

  // A failed GPIO mapping leaves the board supported but stops the start. It is switched off again
  // before the closing restart.
  sim::fail_mapping(sim::Area::gpio, true);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(sim::restart("pi2b"));
  ::testing::internal::GetCapturedStderr();
  sim::fail_mapping(sim::Area::gpio, false);
  start_devices_untouched("failed mapping");
  ASSERT_TRUE(sim::restart("pi2b"));
}

}  // namespace
}  // namespace pinwork
