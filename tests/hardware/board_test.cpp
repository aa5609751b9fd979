// The board, its register areas, pins, descriptors, dumps and PWM, through the real
// /dev/mem mapping on the emulated boards and through the simulated ones in the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bus/bus_log.hpp"
#include "support/capture.hpp"
#include "target.hpp"

namespace pinwork::hardware {
namespace {

using testing_bus::Lines;
using testing_bus::logged;
using testing_support::capture;
using testing_support::lines_of;

// Pins no kernel driver of the Pi 2's device tree claims.
constexpr int32_t kOut = 20, kIn = 21;
constexpr uint32_t kGpfsel2 = 2, kPwmDat1 = 5, kPwmRng1 = 4, kClkPwmCtl = 40, kClkPwmDiv = 41;
constexpr uint32_t kPassword = 0x5A000000;

using HardwareBoard = OnBoard;

TEST_F(HardwareBoard, IdentifiesTheBoardWithItsAreasMapped) {
  // The simulated Pi 2 names its SoC as 2015 kernels did (BCM2709), Debian's kernels say
  // BCM2835 or nothing at all: each board is known by its own processor all the same.
  EXPECT_EQ(rpi_soc(), target().soc);
  EXPECT_EQ(rpi_model().rfind(target().model, 0), 0u) << rpi_model();
  EXPECT_EQ(rpi_hdrpins(), 40);
  EXPECT_EQ(rpi_status_led(), target().status_led);
  // The simulated Pi 4 is a 4 GB board; QEMU's has the 1 GB its device tree describes.
  const bool simulated_pi4 = sim::active() && rpi_soc() == "BCM2711";
  EXPECT_EQ(rpi_memory_mb(), simulated_pi4 ? 4096 : target().memory_mb);
  EXPECT_EQ(rpi_i2c_bus(1), 1);
  EXPECT_EQ(static_cast<uint32_t>(peripheral_base_page()), target().base_page);
  EXPECT_TRUE(board_has_mmap());
  EXPECT_TRUE(board_has_sysfs_gpio());
  const auto out = capture([] {
                     GPIO_show_regs();
                     if (!pwm_block_reachable()) return;
                     pwm_show_regs();
                     clk_show_regs();
                   }).out;
  const uint32_t base = target().base_page;
  std::vector<std::string> areas = {"GPIOBase : " + Num2Hex(base + 0x200, 8)};
  if (pwm_block_reachable()) {
    areas.push_back("PWMBase  : " + Num2Hex(base + 0x20C, 8));
    areas.push_back("CLKBase  : " + Num2Hex(base + 0x101, 8));
  }
  for (const std::string& area : areas)
    EXPECT_NE(out.find(area), std::string::npos) << area << "\n" << out;
}

TEST_F(HardwareBoard, PinModesAndLevelsThroughTheGpioBlock) {
  gpio_set_OUTPUT(kOut);
  EXPECT_EQ(gpio_get_FSEL(kOut), 1);
  for (bool level : {true, false, true}) {
    gpio_write_pin(kOut, level);
    EXPECT_EQ(gpio_read_pin(kOut), level);
  }
  gpio_write_pin(kOut, false);

  gpio_set_INPUT(kIn);
  EXPECT_EQ(gpio_get_FSEL(kIn), 0);
  for (bool level : {true, false}) {
    drive_input(kIn, level);
    EXPECT_EQ(gpio_read_pin(kIn), level);
  }
  gpio_set_ALT(kIn, 2);  // ALT5's function-select code
  EXPECT_EQ(gpio_get_FSEL(kIn), 2);
  EXPECT_EQ(gpio_reg_read(kGpfsel2) >> 3 & 7, 2u) << "the alternate function lives in GPFSEL2";
  EXPECT_EQ(gpio_reg_read(kGpfsel2) & 7, 1u) << "its neighbour GPIO20 stays an output";
  gpio_set_INPUT(kIn);
  gpio_set_INPUT(kOut);
}

// Two threads setting the functions of GPIO 20 and 21, which share GPFSEL2, through the
// real mapping: neither loses the other's field. A second mapping keeps the first.
TEST_F(HardwareBoard, TwoThreadsSettingFunctionsInOneWordLoseNothing) {
  EXPECT_EQ(rpi_mmap_init(), 0);
  std::atomic<int> lost{0};
  auto flip = [&lost](int32_t gpio) {
    for (int round = 0; round < 20000; ++round) {
      const t_port_dir mode = round % 2 ? OUTPUT : INPUT;
      gpio_set_PINMODE(gpio, mode);
      if (gpio_get_FSEL(gpio) != mode) ++lost;
    }
  };
  gpio_write_pin(kOut, false);
  gpio_write_pin(kIn, false);
  std::thread first(flip, kOut);
  std::thread second(flip, kIn);
  first.join();
  second.join();
  EXPECT_EQ(lost, 0);
  gpio_set_INPUT(kOut);
  gpio_set_INPUT(kIn);
}

// Pulls through the chip's own registers: on the BCM2711 two bits a pin that read back
// (01 up, 10 down, 00 none), each pin's alone; before it the GPPUD sequence, which leaves
// GPPUD and the pins' clock word cleared once it has ended.
TEST_F(HardwareBoard, PullsThroughTheChipsOwnRegisters) {
  constexpr uint32_t kGppud = 37, kGppudclk0 = 38, kPullsOf16To31 = 58;
  const bool pull_registers = rpi_soc() == "BCM2711";
  const uint32_t neighbour = gpio_reg_read(kPullsOf16To31) >> 8 & 3;  // GPIO 20's field
  struct Case {
    bool enable, up;
    uint32_t field;
  };
  for (const Case& c : {Case{true, true, 1}, Case{true, false, 2}, Case{false, true, 0}}) {
    SCOPED_TRACE(c.field);
    gpio_set_PULLUPORDOWN(kIn, c.enable, c.up);
    if (pull_registers) {
      EXPECT_EQ(gpio_reg_read(kPullsOf16To31) >> 10 & 3, c.field);
      EXPECT_EQ(gpio_reg_read(kPullsOf16To31) >> 8 & 3, neighbour);
    } else {
      EXPECT_EQ(gpio_reg_read(kGppud), 0u);
      EXPECT_EQ(gpio_reg_read(kGppudclk0), 0u);
    }
  }
}

TEST_F(HardwareBoard, DescriptorSwitchesItsPinEitherWayRound) {
  struct Case {
    s_port_flags flags;
    bool level_when_on;
  };
  for (const Case& c : {Case{0, true}, Case{s_port_flags{1} << ReversePOLARITY, false}}) {
    SCOPED_TRACE(c.flags);
    GPIO_struct_t led;
    GPIO_SetStruct(led, OUTPUT, 1, kOut, "led", c.flags);
    ASSERT_TRUE(GPIO_Setup(led));
    EXPECT_EQ(gpio_get_FSEL(kOut), 1);
    GPIO_Switch(led, true);
    EXPECT_TRUE(led.State);
    EXPECT_EQ(gpio_read_pin(kOut), c.level_when_on);
    GPIO_Switch(led, false);
    EXPECT_EQ(gpio_read_pin(kOut), !c.level_when_on);
  }
  gpio_set_INPUT(kOut);
}

TEST_F(HardwareBoard, DumpsAndConnectorListingShowThePins) {
  gpio_set_OUTPUT(17);
  gpio_write_pin(17, true);
  // Without a PWM block the pin gets its PWM function (ALT5) alone.
  if (pwm_block_reachable())
    gpio_set_PINMODE(18, PWMHW);
  else
    gpio_set_ALT(18, 2);
  const auto listing = lines_of(capture(hdrpin_show).out);
  ASSERT_EQ(listing.size(), 22u);
  EXPECT_EQ(listing[0], "PIN Header (" + rpi_hw() + " " + rpi_rev() + "):");
  EXPECT_EQ(listing[1], "Signal    DIR V Pin  Pin V DIR Signal");
  EXPECT_EQ(listing[7], "GPIO17    OUT H 11 || 12   A5  PWM0     ");

  EXPECT_NE(gpio_reg_line(1, gpio_reg_read(1)).find(" P18:A5  P17:OUT "), std::string::npos);
  if (pwm_block_reachable()) {
    const std::string all = capture(rpi_show_all).out;
    const uint32_t base = target().base_page;
    for (const std::string& part :
         {"\nGPIOBase : " + Num2Hex(base + 0x200, 8) + "  PageSize: 4096 GPIO-Map-ptr:  0x",
          "\nPWMBase  : " + Num2Hex(base + 0x20C, 8) + "  PageSize: 4096 PWM-Map-ptr:   0x",
          "\nCLKBase  : " + Num2Hex(base + 0x101, 8) + "  PageSize: 4096 CLK-Map-ptr:   0x",
          "\n" + listing[7] + "\n"})
      EXPECT_NE(all.find(part), std::string::npos) << part;
  }
  gpio_write_pin(17, false);
  gpio_set_INPUT(17);
  gpio_set_INPUT(18);
}

// 50 kHz from the oscillator: 19.2 MHz / 384 before the BCM2711, 54 MHz / 1080 on it.
TEST_F(HardwareBoard, HardwarePwmRegistersAndItsClockWithThePassword) {
  GPIO_struct_t pwm;
  GPIO_SetStruct(pwm, PWMHW, 1, 18, "pwm", 0);
  pwm.PWM.pwm_freq = 50000.0;
  const uint32_t divisor = target().oscillator_khz * 1000 / 50000;
  if (pwm_block_reachable()) {
    pwm_SetClock(pwm);
  } else {
    // QEMU's Pi 4 models the clock manager but no PWM block: the library found the block
    // silent and left it unmapped, so the clock is set here as pwm_SetClock would.
    EXPECT_EQ(logged([&] { pwm_SetClock(pwm); }),
              Lines{"ERR pwm_SetClock: GPIO18 hardware PWM unavailable: its registers do not "
                    "answer"});
    clk_reg_write(kClkPwmCtl, kPassword | 0x01);
    clk_reg_write(kClkPwmDiv, kPassword | divisor << 12);
    clk_reg_write(kClkPwmCtl, kPassword | 0x11);
  }
  EXPECT_EQ(clk_reg_read(kClkPwmDiv) & 0x00FFFFFF, divisor << 12);
  EXPECT_EQ(clk_reg_read(kClkPwmCtl) & 0x1F, 0x11u) << "enabled, from the oscillator";

  // Without the password the clock manager ignores a store.
  clk_reg_write(kClkPwmDiv, 0x00002000);
  EXPECT_EQ(clk_reg_read(kClkPwmDiv) & 0x00FFFFFF, divisor << 12);

  if (!pwm_block_reachable()) return;
  pwm_reg_write(kPwmRng1, 1024);
  pwm_Write(pwm, 1030);
  EXPECT_EQ(pwm_reg_read(kPwmRng1), 1024u);
  EXPECT_EQ(pwm_reg_read(kPwmDat1), 6u);
}

}  // namespace
}  // namespace pinwork::hardware
