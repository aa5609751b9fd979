/*
 * Checks the static lookup tables: header pin to GPIO and back for connector revisions 1 and 2,
 * alternate-function names, function-select code to ALT number, and the short mode texts. Only the
 * revision test touches the simulator, restarting it to change which connector revision the board
 * reports.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

namespace pinwork {
namespace {

TEST(PinTables, HeaderPinToGpio) {
  struct Case {
    int32_t pin;
    uint8_t revision;
    int32_t expected;
  };
  // Header pins without a usable GPIO give negative codes of their own. -100 covers a pin outside
  // 1 to 40 or a revision other than 1 or 2, for example pin 11 with revision 0 or 3.
  for (const Case& c : {Case{13, 1, 21},   Case{13, 2, 27},   Case{11, 1, 17},   Case{11, 2, 17},
                        Case{3, 1, -99},   Case{3, 2, -2},    Case{5, 1, -1},    Case{5, 2, -3},
                        Case{1, 2, -97},   Case{2, 1, -98},   Case{6, 2, -96},   Case{8, 2, -14},
                        Case{27, 2, -93},  Case{28, 1, -94},  Case{40, 2, 21},   Case{0, 2, -100},
                        Case{41, 2, -100}, Case{-1, 2, -100}, Case{11, 0, -100}, Case{11, 3, -100}})
    EXPECT_EQ(hdrpin_to_gpio_rev(c.pin, c.revision), c.expected)
        << "pin " << c.pin << " rev " << int{c.revision};
}

TEST(PinTables, GpioToHeaderPin) {
  struct Case {
    int32_t gpio;
    uint8_t revision;
    int32_t expected;
  };
  // -99 covers every miss: a GPIO absent from that revision's header, as 27 is on revision 1, or a
  // number or revision out of range. GPIO 21 sits on pin 13 in revision 1 but on pin 40 in
  // revision 2.
  for (const Case& c : {Case{27, 2, 13}, Case{27, 1, -99}, Case{21, 1, 13}, Case{21, 2, 40},
                        Case{0, 1, -99}, Case{0, 2, -99}, Case{2, 2, 3}, Case{14, 2, 8},
                        Case{17, 0, -99}, Case{96, 2, -99}, Case{-14, 2, -99}})
    EXPECT_EQ(gpio_to_hdrpin_rev(c.gpio, c.revision), c.expected)
        << "gpio " << c.gpio << " rev " << int{c.revision};
}

// The single-argument lookups take the revision from the booted board: pin 13 is GPIO 21 on
// "pi1b-rev1" and 27 on "pi2b".
TEST(PinTables, LookupsFollowTheBoardsConnectorRevision) {
  ASSERT_TRUE(sim::restart("pi1b-rev1"));
  EXPECT_EQ(hdrpin_to_gpio(13), 21);
  EXPECT_EQ(gpio_to_hdrpin(21), 13);
  ASSERT_TRUE(sim::restart("pi2b"));
  EXPECT_EQ(hdrpin_to_gpio(13), 27);
  EXPECT_EQ(gpio_to_hdrpin(17), 11);
}

TEST(PinTables, AlternateFunctionNames) {
  // The third argument comes back whenever no name is known, whether the GPIO or ALT number is out
  // of range or the slot is simply unnamed.
  EXPECT_EQ(gpio_alt_name(18, 5, "x"), "PWM0");
  EXPECT_EQ(gpio_alt_name(18, 2, "x"), "x");
  EXPECT_EQ(gpio_alt_name(54, 0, "x"), "x");
  EXPECT_EQ(gpio_alt_name(20, 0, "x"), "PVM DIN");
  EXPECT_EQ(gpio_alt_name(21, 0, "x"), "PCMDOUT");
  EXPECT_EQ(gpio_alt_name(46, 0, "x"), "<intrnl>");
  EXPECT_EQ(gpio_alt_name(53, 1, "x"), "x");
  EXPECT_EQ(gpio_alt_name(45, 4, "x"), "SPI2 CE2/");
  EXPECT_EQ(gpio_alt_name(14, 6, "x"), "x");
  EXPECT_EQ(gpio_alt_name(-1, 0, "x"), "x");
}

TEST(PinTables, FunctionCodesAndModeTexts) {
  struct Case {
    uint8_t code, alt;
  };
  // Codes 2 to 7 map to ALT 5, 4, 0, 1, 2, 3. Codes above 7 use their low three bits: 9 behaves
  // like 1 and 0x0B like 3, giving ALT 4.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 5}, Case{3, 4}, Case{4, 0}, Case{5, 1},
                        Case{6, 2}, Case{7, 3}, Case{9, 1}, Case{0x0B, 4}})
    EXPECT_EQ(gpio_fsel_to_alt(c.code), c.alt) << int{c.code};
  // Codes 0 and 1 print as "IN " and "OUT". ALT codes print as "A<n> ". With the third argument
  // true, an ALT that has a name prints the name instead, as PWM0 does for 18 on ALT 5.
  EXPECT_EQ(gpio_mode_text(18, 2, false), "A5 ");
  EXPECT_EQ(gpio_mode_text(18, 2, true), "PWM0");
  EXPECT_EQ(gpio_mode_text(18, 6, true), "A2 ");
  EXPECT_EQ(gpio_mode_text(18, 0, true), "IN ");
  EXPECT_EQ(gpio_mode_text(18, 1, true), "OUT");
  EXPECT_EQ(gpio_mode_text(14, 4, false), "A0 ");
}

}  // namespace
}  // namespace pinwork
