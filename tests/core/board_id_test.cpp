/*
 * Checks how the library identifies the board from simulated cpuinfo and cpufreq files. Each test
 * restarts the simulation on a named board, a custom hardware:revision pair or hand-built files,
 * captures what the start wrote to standard error, and compares the board queries (revision text,
 * header revision, status LED pin, I2C bus mapping, peripheral base page, support flag) with
 * expected values. Log lines are matched as regular expressions that begin with kLogStamp's
 * pattern, so their time stamps can vary. The fixture restarts pi2b after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing_support::kLogStamp;

class BoardId : public ::testing::Test {
 protected:
  void TearDown() override { sim::restart("pi2b"); }

  // Restarts on the given files and returns what the start wrote to standard error.
  static std::string restart_with(const sim::BoardFiles& files) {
    ::testing::internal::CaptureStderr();
    // Unlike the name overload, this one does not expect the restart to succeed, so file sets the
    // library rejects can still be tested.
    sim::restart(files);
    return ::testing::internal::GetCapturedStderr();
  }
  static std::string restart_with(const std::string& name) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(sim::restart(name)) << name;
    return ::testing::internal::GetCapturedStderr();
  }
};

// The expected outcome for one revision code: row is the text that begins rpi_rev(), followed by
// the numbers the row gives; hdrpins also ends rpi_rev().
struct RowCase {
  const char* revision;
  const char* row;
  uint8_t revnum, i2c_bus1, hdrrev, status_led, hdrpins;
};

TEST_F(BoardId, EveryRowOfTheRevisionTable) {
  // Hex letters are matched in any case, as 000d and 000F select their rows.
  const RowCase rows[] = {
      {"0000", "rev1;256MB;B", 1, 0, 1, 16, 26},
      {"0002", "rev1;256MB;B", 1, 0, 1, 16, 26},
      {"0003", "rev1;256MB;B", 1, 0, 1, 16, 26},
      {"0004", "rev2;256MB;B", 2, 1, 2, 16, 26},
      {"0006", "rev2;256MB;B", 2, 1, 2, 16, 26},
      {"0007", "rev2;256MB;A", 2, 1, 2, 16, 26},
      {"0009", "rev2;256MB;A", 2, 1, 2, 16, 26},
      {"000d", "rev2;512MB;B", 2, 1, 2, 16, 26},
      {"000e", "rev2;512MB;B", 2, 1, 2, 16, 26},
      {"000F", "rev2;512MB;B", 2, 1, 2, 16, 26},
      // the 40-pin boards' header I2C is bus 1
      {"0010", "rev1;512MB;B+", 1, 1, 2, 47, 40},
      {"0011", "rev1;512MB;CM", 1, 0, 2, 47, 0},
      {"0012", "rev1;256MB;A+", 1, 1, 2, 47, 40},
      {"900092", "rev1;512MB;Z", 1, 1, 2, 47, 40},
      {"100092", "rev1;512MB;Z", 1, 1, 2, 47, 40},
      {"a01041", "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
      {"a21041", "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
      {"201041", "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
      // bit 23 and above never select a row
      {"1000002", "rev1;256MB;B", 1, 0, 1, 16, 26},
      {"800012", "rev1;256MB;A+", 1, 1, 2, 47, 40},
      {"ff80000f", "rev2;512MB;B", 2, 1, 2, 16, 26},
      {"80a01041", "rev3;1GB;PI2B", 3, 1, 2, 47, 40},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.revision);
    EXPECT_EQ(restart_with(std::string("custom:BCM2708:") + r.revision), "");
    // rpi_rev() joins the row, the revision as written and the header pin count: 0004 gives
    // rev2;256MB;B;0004;26.
    EXPECT_EQ(rpi_rev(), std::string(r.row) + ";" + r.revision + ";" + std::to_string(r.hdrpins));
    EXPECT_EQ(rpi_revnum(), r.revnum);
    EXPECT_EQ(rpi_i2c_bus(1), r.i2c_bus1);
    // Any bus number other than 1 maps to the other bus. On a rev1 board (i2c_bus1 0), buses 0 and
    // 2 therefore give 1.
    EXPECT_EQ(rpi_i2c_bus(0), 1 - r.i2c_bus1);
    EXPECT_EQ(rpi_i2c_bus(2), 1 - r.i2c_bus1);
    EXPECT_EQ(rpi_hdrrev(), r.hdrrev);
    EXPECT_EQ(rpi_status_led(), r.status_led);
    EXPECT_EQ(rpi_hdrpins(), r.hdrpins);
    EXPECT_TRUE(board_supported());
  }
}

// An unknown code under a supported chip is driven by the chip's defaults and says so in
// one warning; under any other chip it is the error before the refusal.
TEST_F(BoardId, UnknownCodesAreLoggedAndKeepDefaults) {
  // Each pair is the code as written in cpuinfo and the eight-digit upper-case hex form the log
  // shows: a020f2 is logged as 00A020F2 and 8000000b as 8000000B.
  const std::pair<const char*, const char*> codes[] = {
      {"000a", "0000000A"},
      {"000b", "0000000B"},
      {"000C", "0000000C"},
      {"0013", "00000013"},
      {"8000000b", "8000000B"},
      {"100093", "00100093"},
      // bit 23 with a type or processor no board has
      {"a020f2", "00A020F2"},
      {"a05082", "00A05082"},
      {"a01161", "00A01161"},
  };
  for (const auto& [revision, hex] : codes) {
    SCOPED_TRACE(revision);
    // The parentheses are escaped because this text becomes part of a regular expression.
    const std::string unknown =
        R"(Get_CPU_INFO_Init: \(0x)" + std::string(hex) + R"(\) unknown rev:)" + revision;
    // Lower-case bcm2709 still counts as the supported chip. So an unknown code only draws one
    // warning, and the board takes the chip's defaults: LED 47, header I2C bus 1, 40 pins and base
    // page 0x3F000, with revision and header numbers 0.
    std::string err = restart_with(std::string("custom:bcm2709:") + revision);
    EXPECT_TRUE(std::regex_match(
        err, std::regex(kLogStamp + " WRN " + unknown + ": board unknown, driven as BCM2709\n")))
        << err;
    EXPECT_EQ(rpi_rev(), revision);
    EXPECT_EQ(rpi_revnum(), 0);
    EXPECT_EQ(rpi_hdrrev(), 0);
    EXPECT_EQ(rpi_status_led(), 47);
    EXPECT_EQ(rpi_i2c_bus(1), 1);
    EXPECT_EQ(rpi_hdrpins(), 40);
    EXPECT_TRUE(board_supported());  // the SoC decides, not the code
    EXPECT_EQ(peripheral_base_page(), 0x3F000);

    // Under BCM2835 the same unknown code is unsupported: the unknown-revision error comes first
    // and the general refusal second.
    err = restart_with(std::string("custom:BCM2835:") + revision);
    EXPECT_TRUE(std::regex_match(
        err, std::regex(kLogStamp + " ERR " + unknown + ": RPI not supported\n" + kLogStamp +
                        " ERR pinwork: not running on supported rpi HW\n")))
        << err;
    EXPECT_FALSE(board_supported());
  }
}

// name is either one of sim::board_names() or a custom hardware:revision pair. hardware is the
// expected rpi_hw() and may be empty. base_page is the expected peripheral_base_page().
struct NamedCase {
  const char* name;
  const char* hardware;
  const char* revision;
  bool supported;
  int32_t base_page;
};

TEST_F(BoardId, NamedBoards) {
  const NamedCase boards[] = {
      {"pi2b", "BCM2709", "rev3;1GB;PI2B;a01041;40", true, 0x3F000},
      {"pi1b", "BCM2708", "rev2;512MB;B;000e;26", true, 0x20000},
      {"pi1b-rev1", "BCM2708", "rev1;256MB;B;0002;26", true, 0x20000},
      {"pi1bplus", "BCM2708", "rev1;512MB;B+;0010;40", true, 0x20000},
      {"cm1", "BCM2708", "rev1;512MB;CM;0011;0", true, 0x20000},
      {"pizero", "BCM2708", "rev1;512MB;Z;900092;40", true, 0x20000},
      {"bcm2835", "BCM2835", "rev1;256MB;B;0000;26", false, 0x20000},
      {"custom:bcm2709:a21041", "bcm2709", "rev3;1GB;PI2B;a21041;40", true, 0x3F000},
      {"pi3b", "", "rev2;1GB;3B;a02082;40", true, 0x3F000},
      {"pi3bplus", "BCM2835", "rev3;1GB;3B+;a020d3;40", true, 0x3F000},
      {"pi4b", "", "rev4;4GB;4B;c03114;40", true, 0xFE000},
      {"zero2w", "", "rev0;512MB;Zero 2 W;902120;40", true, 0x3F000},
      {"pi2b-current", "BCM2835", "rev3;1GB;PI2B;a01041;40", true, 0x3F000},
      {"pi5", "", "rev0;8GB;5;d04170;40", true, 0x107C000},
      {"pi5-early", "", "rev0;4GB;5;c04170;40", true, 0x107C000},
      {"cm5", "", "rev0;8GB;CM5;d04180;0", true, 0x107C000},
      {"pi500", "", "rev0;8GB;500;d04190;40", true, 0x107C000},
  };
  // Each case removes its name from this list, and any name left at the end fails the test, so a
  // new named board needs a row here. The custom entry is not among the 16 names.
  std::vector<std::string> names = sim::board_names();
  EXPECT_EQ(names.size(), 16u);
  for (const auto& b : boards) {
    SCOPED_TRACE(b.name);
    names.erase(std::remove(names.begin(), names.end(), b.name), names.end());
    restart_with(b.name);
    EXPECT_EQ(rpi_hw(), b.hardware);
    EXPECT_EQ(rpi_rev(), b.revision);
    EXPECT_EQ(board_supported(), b.supported);
    // Selector 7 follows the support flag: 1 on a supported board, 0 otherwise.
    EXPECT_EQ(board_query(7), b.supported ? 1 : 0);
    EXPECT_EQ(peripheral_base_page(), b.base_page);
    EXPECT_TRUE(target_is_arm());
  }
  EXPECT_TRUE(names.empty()) << "untested board " << names.front();
  sim::BoardFiles files;
  // A custom name without a revision part and an unknown board name both yield no files.
  EXPECT_FALSE(sim::board_files("custom:BCM2709", files));
  EXPECT_FALSE(sim::board_files("pi6", files));
}

TEST_F(BoardId, QueriesAndTextsOfAPi1) {
  restart_with("pi1b");
  EXPECT_EQ(rpi_snr(), "00000000a1b2c3d4");
  EXPECT_EQ(rpi_proc(), "ARMv6-compatible processor rev 7 (v6l)");
  EXPECT_EQ(rpi_mips(), "697.95");
  EXPECT_EQ(rpi_features(), "swp half thumb fastmult vfp edsp java tls ");
  EXPECT_EQ(rpi_freq(), "700000;700000;700000;Hz");
  // On pi1b, selector 3 equals that board's peripheral base page 0x20000, and selectors outside 1
  // to 8 answer 0.
  const std::pair<int32_t, int32_t> answers[] = {{1, 4096}, {2, 4096}, {3, 0x20000}, {4, 1},
                                                 {5, 1},    {6, 1},    {7, 1},       {8, 1},
                                                 {0, 0},    {9, 0},    {-1, 0}};
  for (const auto& [selector, answer] : answers)
    EXPECT_EQ(board_query(selector), answer) << selector;
  EXPECT_TRUE(board_has_mmap() && board_has_sysfs_gpio() && board_has_threads());
}

TEST_F(BoardId, ShowInfoPrintsSixLines) {
  restart_with("cm1");
  ::testing::internal::CaptureStdout();
  // The six labelled lines do not include rpi_features(), and the header pin count appears only as
  // the last field of the rev line.
  rpi_show_info();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "rpi Snr  : 00000000a1b2c3d4\n"
            "rpi HW   : BCM2708\n"
            "rpi proc : ARMv6-compatible processor rev 7 (v6l)\n"
            "rpi rev  : rev1;512MB;CM;0011;0\n"
            "rpi mips : 697.95\n"
            "rpi Freq : 700000;700000;700000;Hz\n");
}

TEST_F(BoardId, UnreadableCpuinfo) {
  sim::BoardFiles files;
  // With cpuinfo unreadable, every cpuinfo-derived text is empty and the derived numbers are 0.
  // The header pin count still reads 40, and rpi_freq still uses the cpufreq files.
  files.cpuinfo_readable = false;
  files.max_freq = "1000000";
  const std::string err = restart_with(files);
  EXPECT_TRUE(std::regex_match(
      err, std::regex(kLogStamp + " ERR pinwork: not running on supported rpi HW\n")))
      << err;
  EXPECT_FALSE(board_supported());
  EXPECT_EQ(rpi_hw() + rpi_snr() + rpi_proc() + rpi_mips() + rpi_features() + rpi_rev(), "");
  // rpi_freq joins min, cur and max with ';' and ends with Hz, so only the max file's value shows:
  // ;;1000000;Hz.
  EXPECT_EQ(rpi_freq(), ";;1000000;Hz");
  EXPECT_EQ(rpi_revnum(), 0);
  EXPECT_EQ(rpi_hdrrev(), 0);
  EXPECT_EQ(rpi_status_led(), 0);
  EXPECT_EQ(rpi_i2c_bus(1), 0);
  EXPECT_EQ(rpi_hdrpins(), 40);
}

TEST_F(BoardId, MissingCpufreqFilesLeaveEmptyTexts) {
  sim::BoardFiles files;
  ASSERT_TRUE(sim::board_files("pi2b", files));
  // Empty cpufreq texts leave empty fields without any log line and do not affect support.
  files.min_freq = files.cur_freq = files.max_freq = "";
  EXPECT_EQ(restart_with(files), "");
  EXPECT_EQ(rpi_freq(), ";;;Hz");
  files.cur_freq = "123456";
  restart_with(files);
  EXPECT_EQ(rpi_freq(), ";123456;;Hz");
  EXPECT_TRUE(board_supported());
}

// hardware and revision are the expected rpi_hw() and rpi_rev(); supported is the expected
// board_supported().
struct GarbledCase {
  const char* title;
  std::string cpuinfo;
  std::string hardware, revision;
  bool supported;
};

TEST_F(BoardId, GarbledCpuinfo) {
  // The literal contains NUL bytes, so the string takes its length from sizeof minus the
  // terminator instead of stopping at the first NUL.
  static constexpr char kNoiseBytes[] = "\0\xff:\n\x01Hardware\t: BCM2709\0\n";
  const std::string kNoise(kNoiseBytes, sizeof kNoiseBytes - 1);
  // Where no revision code is recognised, rpi_rev() falls back to rev1;256MB;B with 26 pins. Keys
  // match in any case, CR and CRLF both end lines, and the first matching line wins. The value
  // after the colon keeps its trailing blank, so BCM2709 followed by a space is not treated as the
  // supported chip.
  const GarbledCase cases[] = {
      {"empty", "", "", "rev1;256MB;B;;26", false},
      {"no revision line", "Hardware\t: BCM2709\n", "BCM2709", "rev1;256MB;B;;26", true},
      {"lower-case keys and CRLF", "hardware\t: bcm2709\r\nrevision\t: a01041\r\n", "bcm2709",
       "rev3;1GB;PI2B;a01041;40", true},
      {"CR line ends", "Revision\t: 000e\rHardware\t: BCM2708\r", "BCM2708", "rev2;512MB;B;000e;26",
       true},
      {"first matching line wins", "Hardware\t: BCM2708\nHardware\t: BCM2709\nRevision : 0002\n",
       "BCM2708", "rev1;256MB;B;0002;26", true},
      {"colon at the end", "Hardware:\nRevision:", "", "rev1;256MB;B;;26", false},
      {"no colon", "Hardware BCM2709\nRevision", "ardware BCM2709", "rev1;256MB;B;evision;26",
       false},
      {"revision not hexadecimal", "Hardware\t: BCM2709\nRevision\t: 12zz\n", "BCM2709",
       "rev1;256MB;B;12zz;26", true},
      {"revision too long", "Hardware\t: BCM2709\nRevision\t: " + std::string(300, '1') + "\n",
       "BCM2709", "rev1;256MB;B;" + std::string(300, '1') + ";26", true},
      {"binary noise", kNoise, "", "rev1;256MB;B;;26", false},
      {"one huge line", std::string(1 << 20, 'H'), "", "rev1;256MB;B;;26", false},
      {"trailing blank kept", "Hardware\t: BCM2709 \n", "BCM2709 ", "rev1;256MB;B;;26", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    sim::BoardFiles files;
    files.cpuinfo = c.cpuinfo;
    restart_with(files);
    EXPECT_EQ(rpi_hw(), c.hardware);
    EXPECT_EQ(rpi_rev(), c.revision);
    EXPECT_EQ(board_supported(), c.supported);
  }
}

}  // namespace
}  // namespace pinwork
