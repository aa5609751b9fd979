// The commands on the Pi 5 family, whose header GPIOs sit behind the RP1 I/O chip.
#include <gtest/gtest.h>

#include <atomic>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

class CliPi5 : public testing::Test {
 protected:
  void SetUp() override { sim::restart("pi5"); }
  void TearDown() override { sim::restart("pi2b"); }
};

// PWM0's kernel driver bound, as dtoverlay=pwm-2chan does: the library may use the channels.
void restart_with_pwm0() {
  sim::BoardFiles files;
  ASSERT_TRUE(sim::board_files("pi5", files));
  files.rp1_pwm0_enabled = true;
  sim::restart(files);
}

// PWM0's words: GLOBAL_CTRL, then CTRL, RANGE, PHASE and DUTY of each channel.
uint32_t channel_word(uint32_t channel, uint32_t word) {
  return sim::register_word(sim::Area::rp1_pwm, 5 + 4 * channel + word);
}

}  // namespace

TEST(CliBoards, HelpListsEverySimulatedBoard) {
  auto help = run_cli({"--help"});
  EXPECT_EQ(help.status, cli::kOk);
  for (const auto& name : sim::board_names())
    EXPECT_NE(help.out.find(" " + name + ","), std::string::npos) << name << '\n' << help.out;
}

TEST_F(CliPi5, PinActionsAndPrintoutsOnEachBoardOfTheFamily) {
  for (const char* board : {"pi5", "pi5-early", "cm5", "pi500"}) {
    SCOPED_TRACE(board);
    ASSERT_TRUE(sim::restart(board));
    auto pin = run_cli({"pin", "17", "out", "high", "read", "low", "read"});
    EXPECT_EQ(pin.status, cli::kOk) << pin.err;
    EXPECT_EQ(pin.out, "H\nL\n");
    EXPECT_EQ(sim::pin_function(17), 1u);
    EXPECT_EQ(run_cli({"pin", "22", "in", "pull", "up", "read"}).out, "H\n");
    EXPECT_EQ(sim::pin_pull(22), 2u);
    // The compute module has no header of its own.
    const std::string board_name = board;
    if (board_name != "cm5") {
      EXPECT_EQ(run_cli({"header", "13", "out", "high"}).status, cli::kOk);
      EXPECT_TRUE(sim::pin_level(27));
    }

    auto readall = run_cli({"readall"});
    EXPECT_EQ(readall.status, cli::kOk) << readall.err;
    EXPECT_NE(readall.out.find("GPIO17    OUT L 11"), std::string::npos) << readall.out;
    auto regs = run_cli({"regs"});
    EXPECT_EQ(regs.status, cli::kOk) << regs.err;
    auto info = run_cli({"info"});
    EXPECT_EQ(info.status, cli::kOk) << info.err;
    EXPECT_NE(info.out.find("Processor: BCM2712\n"), std::string::npos) << info.out;
    EXPECT_EQ(readall.err + regs.err + info.err, "");
  }
}

TEST_F(CliPi5, AltFunctionsAreTheChipsOwn) {
  // a3 on GPIO 18 is PWM0's channel 2, read back as the ALT3 code.
  const uint32_t neighbour = sim::pin_function(17);
  EXPECT_EQ(run_cli({"pin", "18", "alt", "3"}).status, cli::kOk);
  EXPECT_EQ(sim::pin_function(18), 7u);
  EXPECT_EQ(sim::pin_function(17), neighbour) << "a neighbour changed";
}

TEST_F(CliPi5, HardwarePwmOnEachChannel) {
  restart_with_pwm0();
  struct Case {
    const char* gpio;
    uint32_t channel;
    uint32_t function;  // a0 or a3 as gpio_get_FSEL codes them
  };
  const Case cases[] = {{"12", 0, 4}, {"13", 1, 4}, {"18", 2, 7}, {"19", 3, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gpio);
    auto result = run_cli({"pwm", c.gpio, "--hw", "--range", "1000", "--value", "250"});
    EXPECT_EQ(result.status, cli::kOk) << result.err;
    EXPECT_EQ(channel_word(c.channel, 1), 1000u);  // RANGE
    EXPECT_EQ(channel_word(c.channel, 3), 250u);   // DUTY
    EXPECT_TRUE(sim::register_word(sim::Area::rp1_pwm, 0) & 1u << c.channel);
    EXPECT_EQ(sim::pin_function(std::stoi(c.gpio)), c.function);
  }
}

TEST_F(CliPi5, HardwarePwmRefusals) {
  // Without PWM0's driver the channel's clock is not running.
  auto no_driver = run_cli({"pwm", "18", "--hw"});
  EXPECT_EQ(no_driver.status, cli::kFailed);
  const auto errors = lines_of(no_driver.err);
  ASSERT_EQ(errors.size(), 2u) << no_driver.err;
  EXPECT_NE(errors[0].find("dtoverlay=pwm-2chan"), std::string::npos) << no_driver.err;
  EXPECT_EQ(errors[1], "pinwork pwm: GPIO18 could not be set up for PWM");

  auto no_channel = run_cli({"pwm", "17", "--hw"});
  EXPECT_EQ(no_channel.status, cli::kFailed);
  EXPECT_EQ(no_channel.err, "pinwork pwm: GPIO17 has no hardware PWM (only 12, 13, 18 and 19)\n");
}

TEST_F(CliPi5, SoftwarePwmServoAndBlink) {
  sim::clear_edges();
  auto pwm = run_cli({"pwm", "17", "--value", "500", "--for", "0.2"});
  EXPECT_EQ(pwm.status, cli::kOk) << pwm.err;
  EXPECT_FALSE(sim::edges(17).empty());
  auto servo = run_cli({"servo", "15", "90", "--for", "0.1"});
  EXPECT_EQ(servo.status, cli::kOk) << servo.err;
  EXPECT_FALSE(sim::edges(22).empty());  // header pin 15
  // The status LED hangs on the SoC's own GPIO, not on the I/O chip.
  auto blink = run_cli({"blink", "--times", "1", "--period", "4"});
  EXPECT_EQ(blink.status, cli::kFailed);
  EXPECT_EQ(blink.err, "pinwork blink: this board's status LED is not on a GPIO of the SoC\n");
}

// The I/O chip is gpiochip0 on current kernels and gpiochip4 on early ones: the watch and
// the listing find it by its label.
TEST_F(CliPi5, WatchAndLinesFindTheChipByItsLabel) {
  for (const auto& [board, chip] :
       {std::pair{"pi5", "gpiochip0"}, std::pair{"pi5-early", "gpiochip4"}}) {
    SCOPED_TRACE(board);
    ASSERT_TRUE(sim::restart(board));
    auto lines = run_cli({"lines"});
    EXPECT_EQ(lines.status, cli::kOk) << lines.err;
    EXPECT_EQ(lines_of(lines.out).at(0), std::string(chip) + " [pinctrl-rp1] 54 lines:");

    std::atomic<bool> done{false};
    std::thread toggler([&done] {
      for (bool level = true; !done; level = !level) {
        sim::set_input(23, level);
        wait_milliseconds(5);
      }
    });
    auto watch = run_cli({"watch", "23", "--edge", "both", "--num", "4", "--for", "60"});
    done = true;
    toggler.join();
    sim::release_input(23);
    EXPECT_EQ(watch.status, cli::kOk) << watch.err;
    const auto out = lines_of(watch.out);
    ASSERT_EQ(out.size(), 6u) << watch.out;
    EXPECT_EQ(out[0], "watching both edges on GPIO23 through chardev");
    EXPECT_EQ(out[5], "4 edges");
  }
}

TEST_F(CliPi5, SelfTests) {
  auto toggle = run_cli({"toggle", "17", "1000"});
  EXPECT_EQ(toggle.status, cli::kOk) << toggle.err;
  EXPECT_NE(toggle.out.find("End: "), std::string::npos) << toggle.out;
  auto speed = run_cli({"test", "mmap-speed"});
  EXPECT_EQ(speed.status, cli::kOk) << speed.err;
  EXPECT_NE(speed.out.find("mmap: "), std::string::npos);
  auto int_test = run_until_stopped({"int-test", "22"});
  EXPECT_EQ(int_test.out.find("Could not install INT"), std::string::npos) << int_test.out;
}
