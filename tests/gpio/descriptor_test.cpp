/*
 * Tests the GPIO descriptor routines on the simulator. GPIO_SetStruct fills a GPIO_struct_t with
 * the pin's register indexes and masks, its header pin and its PWM defaults. GPIO_Setup applies
 * the mode and the flags that suit it to the simulated registers. GPIO_Switch drives the output
 * only when its state changes, honouring reverse polarity, and prints instead for simulated
 * descriptors. Tests that depend on the connector run once per board in kBoards.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "gpio/boards.hpp"
#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::log_texts;
using testing_support::OnEachBoard;

// Turns a flag's bit number into its mask; shifting s_port_flags{1} keeps the shift in that type's
// width.
constexpr s_port_flags flag(t_port_flags f) { return s_port_flags{1} << f; }

class Descriptor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::clear_edges();
  }
};

class DescriptorOnEachBoard : public OnEachBoard {};

TEST_P(DescriptorOnEachBoard, PrecomputesPositionsOfItsPin) {
  struct Case {
    int32_t gpio;
    s_port_flags flags;
    int32_t hwpin, idxofs_3bit;
    uint32_t mask_3bit;
    int32_t idxofs_1bit;
    uint32_t mask_1bit, regget, regset, regclr;
  };
  // For GPIO 17 the function word is 17 / 10 = 1, with mask 7 << (7 * 3) = 0x00E00000, and the
  // level word is 0 with bit 17. Words 13, 7 and 10 read, set and clear the pin, and reverse
  // polarity swaps set and clear. GPIO 40 moves to the second words 14, 8 and 11, with bit 40 - 32
  // = 8, and has no header pin.
  for (const Case& c :
       {Case{17, 0, 11, 1, 0x00E00000, 0, 0x00020000, 13, 7, 10},
        Case{17, flag(ReversePOLARITY), 11, 1, 0x00E00000, 0, 0x00020000, 13, 10, 7},
        Case{40, 0, -99, 4, 0x00000007, 1, 0x00000100, 14, 8, 11},
        Case{53, flag(ReversePOLARITY), -99, 5, 0x00000E00, 1, 0x00200000, 14, 11, 8}}) {
    SCOPED_TRACE(c.gpio);
    GPIO_struct_t s;
    GPIO_SetStruct(s, OUTPUT, 3, c.gpio, "pin", c.flags);
    EXPECT_TRUE(s.initok);
    EXPECT_EQ(s.HWPin, c.hwpin);
    EXPECT_EQ(s.idxofs_3Bit, c.idxofs_3bit);
    EXPECT_EQ(s.mask_3Bit, c.mask_3bit);
    EXPECT_EQ(s.idxofs_1Bit, c.idxofs_1bit);
    EXPECT_EQ(s.mask_1Bit, c.mask_1bit);
    EXPECT_EQ(s.regget, c.regget);
    EXPECT_EQ(s.regset, c.regset);
    EXPECT_EQ(s.regclr, c.regclr);
    // Only the ReversePOLARITY rows have flags, so any flag here means reversed polarity.
    EXPECT_EQ(s.rev_polarity, c.flags ? 1 : 0);
    EXPECT_EQ(s.nr, 3);
    EXPECT_FALSE(s.State);
    EXPECT_TRUE(s.pwm_stop);
    EXPECT_EQ(s.PWM.pwm_period_us, 20000u);
    EXPECT_EQ(s.PWM.pwm_dutyrange, 1000u);
  }
  // The header pin depends on the connector revision.
  GPIO_struct_t s;
  // On pi1b-rev1, GPIO 27 has no header pin and reads as -99.
  GPIO_SetStruct(s, OUTPUT, 1, 21, "pin", 0);
  EXPECT_EQ(s.HWPin, GetParam().hdrpin_of_gpio21);
  GPIO_SetStruct(s, OUTPUT, 1, 27, "pin", 0);
  EXPECT_EQ(s.HWPin, GetParam().hdrpin_of_gpio27);
}

TEST_F(Descriptor, UnusableNumbersAndDefaults) {
  // Numbers below 0 or above 53 are refused. The descriptor then stays uninitialised, with
  // register 13 in every slot and an empty mask.
  for (int32_t gpio : {-1, -14, 54, 63, 64, 1000}) {
    GPIO_struct_t s;
    GPIO_SetStruct(s, OUTPUT, 1, gpio, "x", 0);
    EXPECT_FALSE(s.initok) << gpio;
    EXPECT_EQ(s.regget, 13u);
    EXPECT_EQ(s.regset, 13u);
    EXPECT_EQ(s.regclr, 13u);
    EXPECT_EQ(s.mask_1Bit, 0u);
  }
  GPIO_struct_t s;
  GPIO_DefaultStruct(s);
  EXPECT_FALSE(s.initok);
  EXPECT_EQ(s.gpio, -1);
  EXPECT_EQ(s.HWPin, -99);
  // The default descriptor is marked Simulation, with no GPIO and no header pin; switching it or
  // setting it up only logs.
  EXPECT_EQ(s.portflags, flag(Simulation));
  auto output = capture([&] {
    GPIO_Switch(s, true);
    EXPECT_FALSE(GPIO_Setup(s));
  });
  EXPECT_EQ(log_texts(output.err),
            (std::vector<std::string>{"GPIO_Switch HDRPin:-99 not registered",
                                      "GPIO_Setup: GPIO_struct is not initialized"}));
  EXPECT_FALSE(s.State);
}

TEST_F(Descriptor, DescriptionIsCutAndHardwarePwmOnlyOnItsPins) {
  GPIO_struct_t s;
  // A 30-character text keeps its first 25. Pin 12 falls back to software PWM at 50 Hz, while pin
  // 18 keeps hardware PWM at 600 kHz, with range 1024 and a 2 us period.
  GPIO_SetStruct(s, PWMHW, 1, 12, "abcdefghijklmnopqrstuvwxyz0123", 0);
  EXPECT_EQ(s.description, "abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(s.Port_Dir, PWMSW);
  EXPECT_EQ(s.PWM.pwm_freq, 50.0);
  GPIO_SetStruct(s, PWMHW, 1, 18, "", 0);
  EXPECT_EQ(s.Port_Dir, PWMHW);
  EXPECT_EQ(s.PWM.pwm_freq, 600000.0);
  EXPECT_EQ(s.PWM.pwm_dutyrange, 1024u);
  EXPECT_EQ(s.PWM.pwm_period_us, 2u);
}

TEST_P(DescriptorOnEachBoard, SimulatedDescriptorPrintsInsteadOfSwitching) {
  GPIO_struct_t led;
  GPIO_SetStruct(led, OUTPUT, 1, 17, "LED", flag(Simulation));
  ASSERT_TRUE(GPIO_Setup(led));
  // Function-select word 1 holds GPIO 17; it must stay unchanged, and no edge may be recorded.
  const uint32_t fsel1 = sim::register_word(sim::Area::gpio, 1);
  auto on = capture([&] { GPIO_Switch(led, true); });
  EXPECT_EQ(on.out, "LED Switch(nr1/GPIO#17/HWPin#11): TRUE\n");
  // Switching to the state the descriptor already has prints nothing.
  EXPECT_EQ(capture([&] { GPIO_Switch(led, true); }).out, "");
  EXPECT_EQ(capture([&] { GPIO_Switch(led, false); }).out,
            "LED Switch(nr1/GPIO#17/HWPin#11): FALSE\n");
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 1), fsel1);
  EXPECT_TRUE(sim::edges().empty());
}

TEST_F(Descriptor, SwitchDrivesTheOutputWithItsPolarity) {
  GPIO_struct_t plain, reversed;
  GPIO_SetStruct(plain, OUTPUT, 1, 17, "plain", 0);
  GPIO_SetStruct(reversed, OUTPUT, 2, 40, "reversed", flag(ReversePOLARITY));
  ASSERT_TRUE(GPIO_Setup(plain));
  ASSERT_TRUE(GPIO_Setup(reversed));
  EXPECT_EQ(sim::pin_function(17), 1u);
  EXPECT_EQ(sim::pin_function(40), 1u);
  GPIO_Switch(plain, true);
  GPIO_Switch(reversed, false);  // unchanged state: nothing is written
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_FALSE(sim::pin_level(40));
  GPIO_Switch(reversed, true);
  EXPECT_FALSE(sim::pin_level(40));
  GPIO_Switch(reversed, false);
  EXPECT_TRUE(sim::pin_level(40));
  GPIO_Switch(plain, false);
  EXPECT_FALSE(sim::pin_level(17));
  // The three edges are 17 up, 40 up at the last reversed switch, and 17 down. Switching reversed
  // on only cleared a pin that was already low.
  EXPECT_EQ(sim::edges().size(), 3u);
}

TEST_F(Descriptor, SetupAppliesOnlyTheFlagsThatFitTheMode) {
  GPIO_struct_t out;
  GPIO_SetStruct(out, OUTPUT, 1, 22, "out",
                 flag(PullUP) | flag(PullDOWN) | flag(RisingEDGE) | flag(FallingEDGE));
  ASSERT_TRUE(GPIO_Setup(out));
  // An output drops its pull and edge flags. portflags ends at 0, the pull stays at its reset
  // value, and words 19 and 22 stay empty.
  EXPECT_EQ(out.portflags, 0u);
  EXPECT_EQ(sim::pin_pull(22), 1u) << "the reset pull stays";
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 19), 0u);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 22), 0u);

  GPIO_struct_t in;
  GPIO_SetStruct(in, INPUT, 2, 23, "in", flag(PullUP) | flag(RisingEDGE) | flag(FallingEDGE));
  ASSERT_TRUE(GPIO_Setup(in));
  // An input keeps them. Pull-up is pull code 2, bit 23 appears in words 19 and 22, and the
  // pull-up holds the pin high.
  EXPECT_EQ(sim::pin_pull(23), 2u);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 19), 1u << 23);
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 22), 1u << 23);
  EXPECT_EQ(sim::pin_function(23), 0u);
  EXPECT_TRUE(sim::pin_level(23));
}

TEST_F(Descriptor, AlternateModeIsReportedAndLeftAlone) {
  GPIO_struct_t alt;
  GPIO_SetStruct(alt, ALT0, 1, 14, "uart", 0);
  gpio_set_OUTPUT(14);
  auto output = capture([&] { EXPECT_TRUE(GPIO_Setup(alt)); });
  // ALT0 is reported as unknown mode 4. Setup still returns true and leaves the pin as the output
  // it was made just before.
  EXPECT_EQ(log_texts(output.err), std::vector<std::string>{"GPIO_Setup: unknown PortDir 4"});
  EXPECT_EQ(sim::pin_function(14), 1u);
  EXPECT_TRUE(alt.initok);
}

TEST_F(Descriptor, SwitchOnAnUnmappedAreaStoresNothing) {
  GPIO_struct_t s;
  GPIO_SetStruct(s, OUTPUT, 1, 17, "x", 0);
  ASSERT_TRUE(GPIO_Setup(s));
  rpi_mmap_close();
  // With the GPIO area unmapped, Switch logs, and both the stored state and the pin stay low.
  auto output = capture([&] { GPIO_Switch(s, true); });
  EXPECT_EQ(log_texts(output.err),
            std::vector<std::string>{"GPIO_Switch: GPIO area not mapped, GPIO17"});
  EXPECT_FALSE(s.State);
  EXPECT_FALSE(sim::pin_level(17));
}

// One run per board in kBoards, each named by board_label.
INSTANTIATE_TEST_SUITE_P(Boards, DescriptorOnEachBoard,
                         ::testing::ValuesIn(testing_support::kBoards),
                         testing_support::board_label);

}  // namespace
}  // namespace pinwork
