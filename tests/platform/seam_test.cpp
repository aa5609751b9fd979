/*
 * Checks which paths the simulated board answers and which fall through to the host, judged by
 * whether Set_stty_speed logs a missing device. sim::set_missing hides a board file until it is
 * cleared, and readers such as Get_CPU_INFO_Init then see it gone. sim::restart_host leaves the
 * board; sim::restart brings it back.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "support/host_board.hpp"
#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing_support::kLogStamp;

class Seam : public ::testing::Test {
 protected:
  // Restarts even when a test ended on the host, so the next test starts on the board.
  void TearDown() override { sim::restart("pi2b"); }

  // Set_stty_speed logs exactly when the seam says its device path does not exist.
  static bool seam_finds(const std::string& path) {
    ::testing::internal::CaptureStderr();
    Set_stty_speed(path + "@9600");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Any other text on stderr fails here, so only an empty capture counts as found.
    EXPECT_TRUE(err.empty() ||
                std::regex_match(err, std::regex(kLogStamp + " ERR Set_stty_speed: device does "
                                                             "not exist: .*\n")))
        << err;
    return err.empty();
  }
};

TEST_F(Seam, BoardPathsAreAnsweredByTheBoardOthersByTheHost) {
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_TRUE(seam_finds("/proc/cpuinfo"));
  EXPECT_FALSE(seam_finds("/dev/i2c-9"));
  EXPECT_FALSE(seam_finds("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"));
  // Neither this path nor the /tmp one belongs to the board, so the host's own files decide: one
  // exists, one does not.
  EXPECT_TRUE(seam_finds("/dev/null"));
  EXPECT_FALSE(seam_finds("/tmp/pinwork-no-such-file"));

  sim::set_missing("/proc/cpuinfo", true);
  EXPECT_FALSE(seam_finds("/proc/cpuinfo"));
  sim::set_missing("/proc/cpuinfo", false);
  EXPECT_TRUE(seam_finds("/proc/cpuinfo"));
}

TEST_F(Seam, MissingFilesAreSeenByTheReader) {
  ASSERT_TRUE(sim::restart("pi2b"));
  sim::set_missing("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_cur_freq", true);
  Get_CPU_INFO_Init();
  // The missing current frequency leaves an empty middle field; the minimum, maximum and hardware
  // name still read.
  EXPECT_EQ(rpi_freq(), "600000;;900000;Hz");
  EXPECT_EQ(rpi_hw(), "BCM2709");

  sim::set_missing("/proc/cpuinfo", true);
  Get_CPU_INFO_Init();
  // Without cpuinfo the hardware name reads empty, and that is enough to make the board
  // unsupported.
  EXPECT_EQ(rpi_hw(), "");
  EXPECT_FALSE(board_supported());

  sim::set_missing("/proc/cpuinfo", false);
  sim::set_missing("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_cur_freq", false);
  Get_CPU_INFO_Init();
  EXPECT_EQ(rpi_freq(), "600000;900000;900000;Hz");
  EXPECT_TRUE(board_supported());
}

TEST_F(Seam, HostAndBoardTakeTurns) {
  SKIP_ON_BOARD();
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_TRUE(sim::active());
  ::testing::internal::CaptureStderr();
  sim::restart_host();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(sim::active());
#if !defined(__arm__) && !defined(__aarch64__)
  EXPECT_FALSE(target_is_arm());
  EXPECT_FALSE(board_supported());
  EXPECT_TRUE(std::regex_match(
      err, std::regex(kLogStamp + " ERR pinwork: not running on supported rpi HW\n")))
      << err;
#endif
  // Whatever the host is, it must not report the simulated board's hardware name.
  EXPECT_NE(rpi_hw(), "BCM2709");
  sim::set_missing("/proc/cpuinfo", true);  // no board: nothing to make missing
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_TRUE(sim::active());
  EXPECT_TRUE(board_supported());
}

}  // namespace
}  // namespace pinwork
