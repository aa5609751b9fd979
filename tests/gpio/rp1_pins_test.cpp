// The pin operations on the Pi 5 family, checked against RP1's registers as the sheet of
// the chip names them (RIO OUT/OE/SYNC_IN, CTRL FUNCSEL, the pad's IE/OD/PUE/PDE).
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/capture.hpp"

namespace pinwork {
namespace {

using testing_support::capture;

// Word indexes in the mapped window (IO_BANK0 at 0, SYS_RIO0 at 0x10000), and bits.
constexpr uint32_t kRioOutSet = (0x10000 + 0x2000) / 4, kRioOutClear = (0x10000 + 0x3000) / 4;
constexpr uint32_t kRioSyncIn = (0x10000 + 0x08) / 4, kBank1 = 0x4000 / 4;
constexpr uint32_t kFuncselMask = 0x1f, kFuncselRio = 5, kOverrides = 0xf000;
constexpr uint32_t kPde = 1u << 2, kPue = 1u << 3, kIe = 1u << 6, kOd = 1u << 7;

class Rp1Pins : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi5"));
    sim::clear_edges();
  }
};

TEST_F(Rp1Pins, MakingAPinAGpioSetsPadFunctionAndDirection) {
  // Untouched, a pin has no function.
  EXPECT_EQ(gpio_get_FSEL(17), FSEL_RP1_NONE);
  for (int32_t gpio : {17, 30, 40}) {  // one pin of each bank
    SCOPED_TRACE(gpio);
    gpio_set_OUTPUT(gpio);
    sim::Rp1Words words = sim::rp1_words(gpio);
    EXPECT_EQ(words.ctrl & kFuncselMask, kFuncselRio);
    EXPECT_EQ(words.ctrl & kOverrides, 0u);
    EXPECT_EQ(words.pad & (kIe | kOd), kIe);
    EXPECT_TRUE(words.oe);
    EXPECT_EQ(gpio_get_FSEL(gpio), 1);
    gpio_write_pin(gpio, true);
    EXPECT_TRUE(sim::rp1_words(gpio).out);
    EXPECT_TRUE(sim::pin_level(gpio));
    EXPECT_TRUE(gpio_read_pin(gpio));
    gpio_write_pin(gpio, false);
    EXPECT_FALSE(sim::rp1_words(gpio).out);
    EXPECT_FALSE(gpio_read_pin(gpio));
    gpio_set_INPUT(gpio);
    EXPECT_FALSE(sim::rp1_words(gpio).oe);
    EXPECT_EQ(gpio_get_FSEL(gpio), 0);
  }
}

TEST_F(Rp1Pins, InputsReadTheOutsideLevelAndThePadsPulls) {
  gpio_set_INPUT(22);
  sim::set_input(22, true);
  EXPECT_TRUE(gpio_read_pin(22));
  sim::release_input(22);
  struct Case {
    bool enable, up;
    uint32_t pull_bits;
    bool level;
  };
  for (const Case& c : {Case{true, true, kPue, true}, Case{true, false, kPde, false},
                        Case{true, true, kPue, true}, Case{false, true, 0, false}}) {
    gpio_set_PULLUPORDOWN(22, c.enable, c.up);
    EXPECT_EQ(sim::rp1_words(22).pad & (kPue | kPde), c.pull_bits);
    EXPECT_EQ(gpio_read_pin(22), c.level);
  }
}

TEST_F(Rp1Pins, AlternateFunctionsMapToFuncselAndKeepTheirNames) {
  struct Case {
    int32_t gpio, code;
    uint32_t funcsel;
    const char* name;
  };
  // The library's ALT0 ... ALT4 codes are RP1's a0 ... a4; 8 to 10 are its a6 to a8.
  for (const Case& c : {Case{12, 4, 0, "PWM0_CHAN0"}, Case{14, 3, 4, "TXD0"}, Case{2, 7, 3, "SDA1"},
                        Case{4, FSEL_RP1_A6, 6, "PROC_RIO04"}, Case{4, FSEL_RP1_A7, 7, "PIO4"},
                        Case{4, FSEL_RP1_A8, 8, "SPI3_CE0"}}) {
    SCOPED_TRACE(c.name);
    gpio_set_ALT(c.gpio, c.code);
    EXPECT_EQ(sim::rp1_words(c.gpio).ctrl & kFuncselMask, c.funcsel);
    EXPECT_EQ(gpio_get_FSEL(c.gpio), c.code);
    EXPECT_EQ(gpio_mode_text(c.gpio, gpio_get_FSEL(c.gpio), true), c.name);
  }
  EXPECT_EQ(gpio_mode_text(5, gpio_get_FSEL(5), false), "-- ");
  // A code that names no RP1 function changes nothing.
  const uint32_t before = sim::rp1_words(4).ctrl;
  auto refused = capture([] { gpio_set_ALT(4, 11); });
  EXPECT_NE(refused.err.find("ERR gpio_set_ALT: GPIO4 AltFunc:11 is no RP1 function"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(sim::rp1_words(4).ctrl, before);
}

TEST_F(Rp1Pins, DescriptorsSwitchThroughTheSetAndClearAliases) {
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, 23, "relay", 1u << ReversePOLARITY);
  // One store per switch, never a read of OUT: the aliases of the bank's OUT word.
  EXPECT_EQ(pin.regset, kRioOutClear);
  EXPECT_EQ(pin.regclr, kRioOutSet);
  EXPECT_EQ(pin.regget, kRioSyncIn);
  EXPECT_EQ(pin.mask_1Bit, 1u << 23);
  ASSERT_TRUE(GPIO_Setup(pin));
  GPIO_Switch(pin, true);
  EXPECT_FALSE(sim::pin_level(23));
  GPIO_Switch(pin, false);
  EXPECT_TRUE(sim::pin_level(23));
  // GPIO 30 is bit 2 of bank 1.
  GPIO_SetStruct(pin, OUTPUT, 2, 30, "bank 1", 0);
  EXPECT_EQ(pin.regset, kRioOutSet + kBank1);
  EXPECT_EQ(pin.idxofs_1Bit, static_cast<int32_t>(kBank1));
  EXPECT_EQ(pin.mask_1Bit, 1u << 2);
}

TEST_F(Rp1Pins, RegisterEdgeDetectOnlySaysEdgesComeThroughTheKernel) {
  gpio_set_INPUT(17);
  const sim::Rp1Words before = sim::rp1_words(17);
  LOG_SaveLevel();
  LOG_SetLevel(LOG_DEBUG);
  auto said = capture([] {
    gpio_set_edge_rising(17, true);
    gpio_set_edge_falling(17, true);
  });
  LOG_RestoreLevel();
  EXPECT_NE(said.err.find("gpio_set_edge_rising: GPIO17 has no register edge detect on RP1; "
                          "edges come through the kernel (gpio_set_int)"),
            std::string::npos)
      << said.err;
  EXPECT_EQ(sim::rp1_words(17).ctrl, before.ctrl);
}

TEST_F(Rp1Pins, MappingFallsBackBetweenGpiomem0AndDevMem) {
  // Not root: the GPIO window from /dev/gpiomem0, no PWM0.
  sim::refuse_dev_mem(true);
  auto user = capture([] { ASSERT_TRUE(sim::restart("pi5")); });
  sim::refuse_dev_mem(false);
  EXPECT_NE(user.err.find("WRN rpi_mmap_init, /dev/mem not accessible: GPIO mapped from "
                          "/dev/gpiomem0, PWM registers need root"),
            std::string::npos)
      << user.err;
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  EXPECT_TRUE(sim::pin_level(17));
  EXPECT_FALSE(valid_pwm_regidx(0));

  // /dev/gpiomem0 refused: /dev/mem maps the window at RP1's translated address.
  ASSERT_TRUE(sim::restart("pi5"));
  rpi_mmap_close();
  sim::set_open_error("/dev/gpiomem0", EACCES);
  EXPECT_EQ(rpi_mmap_init(), 0);
  EXPECT_TRUE(valid_gpio_regidx(0x30000 / 4 - 1));
  EXPECT_TRUE(valid_pwm_regidx(0));
  EXPECT_EQ(sim::register_page(sim::Area::rp1), 0x1f000d0u);

  // Neither device.
  rpi_mmap_close();
  sim::fail_dev_mem(true);
  auto none = capture([] { EXPECT_EQ(rpi_mmap_init(), -1); });
  sim::fail_dev_mem(false);
  EXPECT_NE(none.err.find("ERR rpi_mmap_init, can not open /dev/mem on target CPU arm"),
            std::string::npos)
      << none.err;
  EXPECT_FALSE(valid_gpio_regidx(0));
}

}  // namespace
}  // namespace pinwork
