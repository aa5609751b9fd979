// The register dumps and the connector listing on the Pi 5 family.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::lines_of;

// Each test starts from a freshly restarted simulated Pi 5, so pins set by one test do not show in
// another's dump.
class Rp1Show : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::restart("pi5")); }
};

TEST_F(Rp1Show, RegisterNamesFollowTheChipsBlocks) {
  struct Case {
    uint32_t idx;
    const char* name;
  };
  // Indices are byte offsets / 4. Each pin's words sit at 0x0, with _SET aliases at +0x2000; the
  // RIO blocks sit at 0x10000 with _CLR at +0x3000; the pads sit at 0x20000. Words without a name
  // print as Reg[index], e.g. 0x30000 / 4 = 49152.
  for (const Case& c :
       {Case{0, "GPIO00_STATUS"}, Case{35, "GPIO17_CTRL"}, Case{0x11c / 4, "PCIE_INTE0"},
        Case{0x4000 / 4, "GPIO28_STATUS"}, Case{(0x2000 + 35 * 4) / 4, "GPIO17_CTRL_SET"},
        Case{0x10000 / 4, "RIO0_OUT"}, Case{(0x10000 + 0x3000) / 4, "RIO0_OUT_CLR"},
        Case{(0x18000 + 8) / 4, "RIO2_SYNC_IN"}, Case{0x20000 / 4, "PADS0_VOLTAGE"},
        Case{(0x20000 + 4 + 17 * 4) / 4, "GPIO17_PAD"},
        Case{(0x24000 + 4 + 6 * 4) / 4, "Reg[36871]"}, Case{0xC000 / 4, "Reg[12288]"},
        Case{0x30000 / 4, "Reg[49152]"}}) {
    EXPECT_EQ(gpio_reg_name(c.idx), c.name) << c.idx;
  }
}

TEST_F(Rp1Show, DumpsShowRioWordsAndEachPinsWords) {
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  const auto lines = lines_of(capture([] { GPIO_show_regs(); }).out);
  // Two header lines, nine RIO word lines, then one line per pin from index 11, so pin 17's line
  // is lines[28].
  ASSERT_GE(lines.size(), 2u + 9u + 54u);
  EXPECT_EQ(lines[0].rfind("GPIOBase : 01F000D0  PageSize: 4096", 0), 0u) << lines[0];
  // Only bit 17 (0x00020000) is set in both the output latch and the output enable.
  EXPECT_EQ(lines[2], "RIO0_OUT : 0000 0000 0000 0010 0000 0000 0000 0000 0x00020000");
  EXPECT_EQ(lines[3], "RIO0_OE  : 0000 0000 0000 0010 0000 0000 0000 0000 0x00020000");
  const std::string pin17 = lines[11 + 17];
  EXPECT_EQ(pin17.rfind("GPIO17   : CTRL 0x00000005 STATUS 0x", 0), 0u) << pin17;
  EXPECT_EQ(pin17.substr(pin17.size() - 3), "OUT") << pin17;

  const auto pwm = lines_of(capture([] { pwm_show_regs(); }).out);
  // Two header lines and 21 register lines, the last being channel 3's DUTY at index 22.
  ASSERT_EQ(pwm.size(), 2u + 21u);
  EXPECT_EQ(pwm[2].rfind("GLOBAL_CTRL: ", 0), 0u) << pwm[2];
  EXPECT_EQ(pwm[22].rfind("CH3_DUTY : ", 0), 0u) << pwm[22];
  // The clock dump is one explanatory line, not register words.
  EXPECT_EQ(capture([] { clk_show_regs(); }).out,
            "CLKBase  : PWM0 counts RP1's 50 MHz clock, started by the kernel: not running\n");
}

TEST_F(Rp1Show, ConnectorListingNamesRp1Functions) {
  // Pin 8 on the connector is GPIO14, listed on the row of pins 7 and 8 (lines[5]).
  gpio_set_ALT(14, 3);  // a4: UART0 TX
  gpio_set_OUTPUT(17);
  const auto lines = lines_of(capture([] { hdrpin_show(); }).out);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[5], "GPIO04    --     7 ||  8   A4  TXD0     ");
  EXPECT_EQ(lines[7].substr(0, 18), "GPIO17    OUT L 11");
}

}  // namespace
}  // namespace pinwork
