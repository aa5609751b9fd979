/*
 * These tests check the text the library prints about a board: register names, formatted GPIO and
 * PWM register lines, the connector listing, one header pin's info, a descriptor printout and the
 * full rpi_show_all report. The full report runs both on the simulated Pi 2 and on the host with
 * no board mapped. ShowOnEachBoard repeats its tests for every board in testing_support::kBoards,
 * comparing against each board's expected listing rows. cpuinfo_value reads the host's
 * /proc/cpuinfo so the host report can be checked against that machine's own values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <fstream>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "gpio/boards.hpp"
#include "support/capture.hpp"
#include "support/host_board.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::lines_of;
using testing_support::log_texts;
using testing_support::OnEachBoard;

// The value of the first line of this machine's /proc/cpuinfo that starts with key (in
// any case), as the board lines print it.
std::string cpuinfo_value(const std::string& key) {
  // The text is taken by value, so the caller's string stays unchanged.
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    // The key must match the start of the line, in any case. The first such line wins.
    if (upper(line).rfind(upper(key), 0) != 0) continue;
    // The value starts two characters past the colon, skipping ": ". A line that ends right after
    // the colon gives an empty value.
    const size_t start = line.find(':') + 2;
    return start < line.size() ? line.substr(start) : "";
  }
  return "";
}

class Show : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }
};

TEST_F(Show, RegisterNames) {
  struct Case {
    uint32_t idx;
    const char* gpio;
    const char* pwm;
  };
  // The same index names different words in the GPIO and PWM areas. An index without a name in an
  // area falls back to Reg[index].
  for (const Case& c :
       {Case{0, "GPFSEL0", "PWMCTL"}, Case{4, "GPFSEL4", "PWM0RNG"}, Case{5, "GPFSEL5", "PWM0DAT"},
        Case{6, "Reg[6]", "PWM0FIF"}, Case{3, "GPFSEL3", "Reg[3]"}, Case{8, "GPSET1", "PWM1RNG"},
        Case{9, "Reg[9]", "PWM1DAT"}, Case{37, "GPPUD0", "Reg[37]"},
        Case{39, "GPPUDCLK1", "Reg[39]"}, Case{35, "GPAFEN1", "Reg[35]"},
        Case{40, "Reg[40]", "Reg[40]"}, Case{41, "Reg[41]", "Reg[41]"}}) {
    EXPECT_EQ(gpio_reg_name(c.idx), c.gpio);
    EXPECT_EQ(pwm_reg_name(c.idx), c.pwm);
  }
}

class ShowOnEachBoard : public OnEachBoard {};

TEST_P(ShowOnEachBoard, RegisterLines) {
  gpio_set_OUTPUT(17);
  // GPFSEL1 holds pins 10 to 19 at 3 bits each. GPIO17 is field 7, so its output code 1 sets bit
  // 21, the "0010" nibble of bits 23 to 20.
  EXPECT_EQ(gpio_reg_line(1, gpio_reg_read(1)),
            "GPFSEL1  : 0000 0000 0010 0000 0000 0000 0000 0000 P19:IN  P18:IN  P17:OUT P16:IN  "
            "P15:IN  P14:IN  P13:IN  P12:IN  P11:IN  P10:IN  ");
  // A zero word lists every field as IN, even for pins 50 to 59.
  EXPECT_EQ(gpio_reg_line(5, 0),
            "GPFSEL5  : 0000 0000 0000 0000 0000 0000 0000 0000 P59:IN  P58:IN  P57:IN  P56:IN  "
            "P55:IN  P54:IN  P53:IN  P52:IN  P51:IN  P50:IN  ");
  // GPLEV0 is printed as bits and hex, with no per-pin fields. 0x00248000 has bits 15, 18 and 21
  // set.
  EXPECT_EQ(gpio_reg_line(13, 0x00248000),
            "GPLEV0   : 0000 0000 0010 0100 1000 0000 0000 0000 0x00248000");
  // 1024 is 0x00000400.
  EXPECT_EQ(pwm_reg_line(4, 1024), "PWM0RNG  : 0000 0000 0000 0000 0000 0100 0000 0000 0x00000400");
  EXPECT_EQ(capture(show_reg_ruler).out, "Adr(1F-0): FEDC BA98 7654 3210 FEDC BA98 7654 3210 \n");
}

TEST_P(ShowOnEachBoard, ConnectorListingLines) {
  const auto& board = GetParam();
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  gpio_set_PINMODE(18, PWMHW);
  const auto lines = lines_of(capture(hdrpin_show).out);
  // A header line, a column line, and 20 rows of two pins each.
  ASSERT_EQ(lines.size(), 22u) << "40 pins also on a 26-pin connector";
  EXPECT_EQ(lines[0], board.listing_header);
  EXPECT_EQ(lines[1], "Signal    DIR V Pin  Pin V DIR Signal");
  EXPECT_EQ(lines[2], "3.3V             1 ||  2       5V       ");
  EXPECT_EQ(lines[3], board.pins_3_4);
  EXPECT_EQ(lines[4], board.pins_5_6);
  // Pin 12 is GPIO18, shown in ALT5 as PWM0 after PWMHW mode is set.
  EXPECT_EQ(lines[7], "GPIO17    OUT H 11 || 12   A5  PWM0     ");
  EXPECT_EQ(lines[8], board.pins_13_14);
  EXPECT_EQ(lines[15], "ID SD           27 || 28       ID SC    ");
}

TEST_F(Show, HeaderPinInfo) {
  std::string signal = "x", direction = "x", level = "x";
  // On this board, connector pin 3 yields three empty strings, overwriting the "x" values. Pin 8
  // is GPIO14.
  ASSERT_TRUE(sim::restart("pi1b-rev1"));
  hdrpin_info(3, signal, direction, level);
  EXPECT_EQ(signal + "|" + direction + "|" + level, "||");
  gpio_set_INPUT(14);
  sim::set_input(14, true);
  hdrpin_info(8, signal, direction, level);
  EXPECT_EQ(signal + "|" + direction + "|" + level, "GPIO14|IN |H");
  gpio_set_ALT(14, 4);
  hdrpin_info(8, signal, direction, level);
  // In an alternate function the level is left empty.
  EXPECT_EQ(signal + "|" + direction + "|" + level, "TxD0|A0 |");
}

TEST_F(Show, DescriptorPrintout) {
  GPIO_struct_t s;
  GPIO_SetStruct(s, OUTPUT, 7, 40, "Fan", 0);
  // GPIO40 is not on the connector, so HWPin is -99. 40 is bit 8 of level word 1 (mask 0x100) and
  // field 0 of GPFSEL4 (mask 7). The 20000 us period is 1 / 50 Hz.
  EXPECT_EQ(capture([&] { GPIO_ShowStruct(s); }).out,
            "GPIO_ShowStruct: Fan Port_Dir:OUTPUT initok:TRUE Simulation:FALSE\n"
            "HWPin:-99 GPIO40 nr:7 State:FALSE\n"
            "idxofs_1Bit:0x01 mask_1Bit:0x00000100 idxofs_3Bit:0x04 mask_3Bit:0x00000007\n"
            "pwm_mode:0 pwm_freq:50.00 pwm_dutyrange:1000 value:0 pwm_dutycycle_us:0 "
            "pwm_period_us:20000\n");
}

TEST_F(Show, DescriptorPrintoutKeepsTheDecimalPointUnderAnyLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool comma_locale = false;
  // Candidate locales that use a decimal comma. The first one installed is used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8",
                           "it_IT.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
      comma_locale = true;
      break;
    }
  }
  if (!comma_locale) {
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The saved locale is restored before skipping, so later tests do not run under the changed
    // locale.
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  GPIO_struct_t s;
  GPIO_SetStruct(s, OUTPUT, 7, 40, "Fan", 0);
  pwm_SetStruct(s, 0, 1234.5, 1000, 0);
  const std::string out = capture([&] { GPIO_ShowStruct(s); }).out;
  // The locale is restored before the check, so a failed expectation still leaves the default
  // locale behind.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(out.find(" pwm_freq:1234.50 "), std::string::npos) << out;
}

TEST_F(Show, ShowAllOnTheSimulatedPi2) {
  auto output = capture(rpi_show_all);
  EXPECT_EQ(output.err, "");
  const auto lines = lines_of(output.out);
  // 6 board lines, 4 blank separators, 2+42, 2+10, 2+2 dump lines, 2+20 listing lines.
  ASSERT_EQ(lines.size(), 6u + 4 + 44 + 12 + 4 + 22);
  EXPECT_EQ(lines[0].rfind("rpi Snr  : ", 0), 0u);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7].rfind("GPIOBase : 0003F200  PageSize: 4096 GPIO-Map-ptr:  0x", 0), 0u);
  EXPECT_EQ(lines[52].rfind("PWMBase  : 0003F20C  PageSize: 4096 PWM-Map-ptr:   0x", 0), 0u);
  EXPECT_EQ(lines[65].rfind("CLKBase  : 0003F101  PageSize: 4096 CLK-Map-ptr:   0x", 0), 0u);
  EXPECT_EQ(lines[67].rfind("Reg[40]  : ", 0), 0u);
  EXPECT_EQ(lines[70].rfind("PIN Header (", 0), 0u);
}

TEST_F(Show, ShowAllOnThisMachineWithoutBoard) {
  // This test needs a machine with no board, so it is skipped on real hardware. restart_host uses
  // this machine's /proc files with nothing mapped.
  SKIP_ON_BOARD();
  sim::restart_host();
  auto output = capture(rpi_show_all);
  const auto lines = lines_of(output.out);
  ASSERT_EQ(lines.size(), 6u + 4 + 44 + 12 + 4 + 22);
  EXPECT_EQ(lines[0], "rpi Snr  : " + cpuinfo_value("Serial"));
  EXPECT_EQ(lines[1], "rpi HW   : " + cpuinfo_value("Hardware"));
  EXPECT_EQ(lines[2], "rpi proc : " + cpuinfo_value("Processor"));
  EXPECT_EQ(lines[4], "rpi mips : " + cpuinfo_value("BogoMIPS"));
  EXPECT_EQ(lines[7].rfind("GPIOBase : 00020200  PageSize: 4096 GPIO-Map-ptr:  0x00000000", 0), 0u);
  EXPECT_EQ(lines[10],
            "GPFSEL1  : 0000 0000 0000 0000 0000 0000 0000 0000 P19:IN  P18:IN  "
            "P17:IN  P16:IN  P15:IN  P14:IN  P13:IN  P12:IN  P11:IN  P10:IN  ");
  // PWMCTL follows the PWM dump's two header lines, at 52 + 2. Refused reads show as zero.
  EXPECT_EQ(lines[54], "PWMCTL   : 0000 0000 0000 0000 0000 0000 0000 0000 0x00000000");
  // Every word read of the three dumps and the listing is refused on standard error.
  const auto texts = log_texts(output.err);
  ASSERT_FALSE(texts.empty());
  // The first refused read is GPIO word 0.
  EXPECT_EQ(texts.front(), "valid_gpio_regidx: not initialized or regidx not valid: 0");
  const std::string refused = "not initialized or regidx not valid: ";
  for (const auto& text : texts) EXPECT_NE(text.find(refused), std::string::npos) << text;
  // The PWM and clock dumps log their own refusals too, e.g. PWM word 9 and clock word 41.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "valid_pwm_regidx: " + refused + "9"),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "valid_clk_regidx: " + refused + "41"),
            texts.end());
  // Puts the simulator back on the Pi 2 board.
  sim::restart("pi2b");
}

// Runs ShowOnEachBoard's tests once for each board in kBoards, named by board_label.
INSTANTIATE_TEST_SUITE_P(Boards, ShowOnEachBoard, ::testing::ValuesIn(testing_support::kBoards),
                         testing_support::board_label);

}  // namespace
}  // namespace pinwork
