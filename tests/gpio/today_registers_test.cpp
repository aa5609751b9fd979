/*
 * These tests check register behaviour that differs by SoC on simulated boards. They cover the
 * BCM2711's reset pull words and its two-bit-per-pin pull fields against the older GPPUD/GPPUDCLK
 * sequence, the register names each chip's dump uses, and the PWM clock divisor that follows each
 * board's oscillator. They also cover falling back to /dev/gpiomem without root, status-LED tests
 * on a board whose LED is not on a SoC GPIO, and finding the sysfs GPIO chip by label. TearDown
 * lifts the /dev/mem refusal and restarts the Pi 2, so a test that changes boards or access does
 * not leak into the next.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;
using testing_support::log_texts;

// Word indices in the GPIO area: GPPUD, its first clock word, and the first BCM2711 pull word.
constexpr uint32_t kGppud = 37, kGppudClk0 = 38, kPullRegister0 = 57;
// Pull values as sim::pin_pull reports them. They differ from the BCM2711 field codes, where up is
// 1 and down is 2.
constexpr uint32_t kPullNone = 0, kPullDown = 1, kPullUp = 2;

uint32_t gpio_word(uint32_t index) { return sim::register_word(sim::Area::gpio, index); }

class TodaysRegisters : public ::testing::Test {
 protected:
  void TearDown() override {
    sim::refuse_dev_mem(false);
    sim::restart("pi2b");
  }
};

TEST_F(TodaysRegisters, Bcm2711PullRegistersComeOutOfResetAsTheChipDoes) {
  ASSERT_TRUE(sim::restart("pi4b"));
  EXPECT_EQ(gpio_word(kPullRegister0), 0xAAA95555u);
  EXPECT_EQ(gpio_word(kPullRegister0 + 1), 0xA0AAAAAAu);
  EXPECT_EQ(gpio_word(kPullRegister0 + 2), 0x50AAA95Au);
}

TEST_F(TodaysRegisters, PullsThroughTheChipsOwnRegisters) {
  struct Step {
    bool up, enable;
    uint32_t pull, field;
  };
  // Each step pairs a request with the pull it should give and with GPIO17's field in the BCM2711
  // word.
  const Step steps[] = {
      {true, true, kPullUp, 1}, {false, true, kPullDown, 2}, {true, false, kPullNone, 0}};
  // BCM2711: one register write per change, two bits per pin; GPPUD is never touched.
  ASSERT_TRUE(sim::restart("pi4b"));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pull);
    gpio_set_PULLUPORDOWN(17, s.enable, s.up);
    EXPECT_EQ(sim::pin_pull(17), s.pull);
    // Word 58 holds pins 16 to 31 at 2 bits each. GPIO17 is field 1, bits 2 and 3.
    EXPECT_EQ(gpio_word(kPullRegister0 + 1) >> 2 & 3, s.field);
    // GPIO16 keeps its pull-down from reset, so changing pin 17 rewrites only its own field.
    EXPECT_EQ(sim::pin_pull(16), kPullDown) << "neighbour kept";
    EXPECT_EQ(gpio_word(kGppud), 0u);
    EXPECT_EQ(gpio_word(kGppudClk0), 0u);
  }
  // The GPPUD sequence does nothing on that chip.
  gpio_reg_write(kGppud, 2, false, false);
  gpio_reg_write(kGppudClk0, 1u << 17, false, false);
  EXPECT_EQ(sim::pin_pull(17), kPullNone);

  // BCM2837: the GPPUD/GPPUDCLK sequence, as on the Pi 2; the BCM2711 words stay 0.
  ASSERT_TRUE(sim::restart("pi3b"));
  for (const Step& s : steps) {
    gpio_set_PULLUPORDOWN(17, s.enable, s.up);
    EXPECT_EQ(sim::pin_pull(17), s.pull);
    // On the BCM2837 the BCM2711 pull words are never written.
    EXPECT_EQ(gpio_word(kPullRegister0 + 1), 0u);
  }
}

TEST_F(TodaysRegisters, RegisterDumpNamesThePullRegistersOfBcm2711) {
  ASSERT_TRUE(sim::restart("pi4b"));
  // BCM2711 names words 57 to 60 as pull registers, and word 37 is unnamed. On the BCM2837 it is
  // the other way round.
  EXPECT_EQ(gpio_reg_name(57), "GPIO_PUP_PDN_CNTRL_REG0");
  EXPECT_EQ(gpio_reg_name(60), "GPIO_PUP_PDN_CNTRL_REG3");
  EXPECT_EQ(gpio_reg_name(37), "Reg[37]");
  const auto out = capture([] { GPIO_show_regs(); });
  EXPECT_NE(out.out.find("GPIOBase : 000FE200"), std::string::npos) << out.out;
  // The reset value from the first test, as the dump prints it.
  EXPECT_NE(
      out.out.find("GPIO_PUP_PDN_CNTRL_REG0: 1010 1010 1010 1001 0101 0101 0101 0101 0xAAA95555\n"),
      std::string::npos)
      << out.out;
  ASSERT_TRUE(sim::restart("pi3b"));
  EXPECT_EQ(gpio_reg_name(37), "GPPUD0");
  EXPECT_EQ(gpio_reg_name(57), "Reg[57]");
}

TEST_F(TodaysRegisters, PwmClockDivisorFollowsTheOscillator) {
  // The divisor is the oscillator over 100 kHz: 54,000,000 / 100,000 = 540 on the Pi 4, and
  // 19,200,000 / 100,000 = 192 on the others.
  const std::pair<const char*, uint32_t> boards[] = {
      {"pi4b", 540}, {"pi3b", 192}, {"pi2b-current", 192}};
  for (const auto& [name, divisor] : boards) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(sim::restart(name));
    GPIO_struct_t pin;
    GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
    pwm_SetStruct(pin, 0, 100000.0, 1024, 0);
    pwm_SetClock(pin);
    // Clock word 41's divisor field is bits 12 to 23.
    EXPECT_EQ(sim::register_word(sim::Area::clock, 41) >> 12 & 0xFFF, divisor);
  }
}

TEST_F(TodaysRegisters, WithoutRootTheGpioPageComesFromGpiomem) {
  sim::refuse_dev_mem(true);
  // The refusal applies during restart, when the areas are mapped. The restart logs the fallback
  // once.
  const auto start = capture([] { ASSERT_TRUE(sim::restart("pi4b")); });
  EXPECT_EQ(log_texts(start.err),
            std::vector<std::string>{"rpi_mmap_init, /dev/mem not accessible: GPIO mapped from "
                                     "/dev/gpiomem, PWM and clock registers need root"});
  EXPECT_TRUE(board_supported());
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  EXPECT_TRUE(sim::pin_level(17));
  gpio_set_PULLUP(22, true);
  // The GPIO area alone is enough for levels and pulls.
  EXPECT_EQ(sim::pin_pull(22), kPullUp);

  GPIO_struct_t pin;
  GPIO_SetStruct(pin, PWMHW, 1, 18, "pwm", 0);
  // Both the clock and the PWM setup refuse, each logging its own line.
  const auto refused = capture([&] {
    pwm_SetClock(pin);
    EXPECT_FALSE(GPIO_Setup(pin));
  });
  EXPECT_EQ(log_texts(refused.err),
            (std::vector<std::string>{
                "pwm_SetClock: GPIO18 hardware PWM needs root: PWM and clock registers not mapped",
                "pwm_Setup: GPIO18 hardware PWM needs root: PWM and clock registers not mapped"}));

  // Neither device: nothing is mapped, and the mapping says so.
  const auto neither = capture([] {
    rpi_mmap_close();
    sim::set_missing("/dev/gpiomem", true);
    // With /dev/mem refused and /dev/gpiomem missing, mapping fails with -1 and register access is
    // refused.
    EXPECT_EQ(rpi_mmap_init(), -1);
    EXPECT_FALSE(valid_gpio_regidx(0));
  });
  const std::vector<std::string> expected = {
      "rpi_mmap_init, can not open /dev/mem on target CPU arm, result: -1",
      "valid_gpio_regidx: not initialized or regidx not valid: 0"};
  EXPECT_EQ(log_texts(neither.err), expected);
}

TEST_F(TodaysRegisters, LedTestsSayWhenTheLedIsBehindTheExpander) {
  ASSERT_TRUE(sim::restart("pi3b"));
  // -1 means the status LED is not on a SoC GPIO on the Pi 3 B.
  ASSERT_EQ(rpi_status_led(), -1);
  const auto words = sim::register_word(sim::Area::gpio, 0);
  const auto out = capture([] {
    GPIO_PIN_TOGGLE_TEST();
    GPIO_Toggle_Test_LED();
    LED_Status(true);
  });
  // Each LED test prints one notice. LED_Status prints nothing. No GPIO word changes and no edge
  // is recorded.
  EXPECT_EQ(out.out,
            "GPIO_PIN_TOGGLE_TEST: this board's status LED is not on a GPIO of the SoC\n"
            "GPIO_Toggle_Test_LED: this board's status LED is not on a GPIO of the SoC\n");
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(sim::register_word(sim::Area::gpio, 0), words);
  EXPECT_TRUE(sim::edges().empty());
}

TEST_F(TodaysRegisters, SysfsChipFoundByItsLabelBesideTheExpander) {
  const std::pair<const char*, const char*> boards[] = {
      {"pi3b", "/sys/class/gpio/export 478"},  // pinctrl-bcm2835 at 458, expander at 450
      {"pi4b", "/sys/class/gpio/export 532"},  // pinctrl-bcm2711 at 512, expander at 566
      {"pi3bplus", "/sys/class/gpio/export 20"}};
  // The export number is the label-matched chip's base plus 20, e.g. 458 + 20 = 478. Taking the
  // expander's base instead would give a different number.
  for (const auto& [name, export_line] : boards) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(sim::restart(name));
    sim::clear_sysfs_gpio_writes();
    isr_t isr;
    int_options_t sysfs;
    sysfs.via = INT_VIA_SYSFS;
    sysfs.direction = OUTPUT;
    capture([&] {
      // The interrupt is set up through sysfs and released at once. The output is captured only to
      // keep it out of the test log.
      ASSERT_EQ(gpio_set_int_with(isr, 20, pinwork_Dummy_INT, sysfs), 0);
      gpio_int_release(isr);
    });
    ASSERT_FALSE(sim::sysfs_gpio_writes().empty());
    // The first sysfs write is the export of GPIO 20 on the chip found.
    EXPECT_EQ(sim::sysfs_gpio_writes().front(), export_line);
  }
}

}  // namespace
}  // namespace pinwork
