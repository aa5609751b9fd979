#pragma once

// What the hardware tests need from the board they run on: a simulated board of the
// suite, or an emulated board of scripts/pi/check-pi (QEMU, Debian's own kernel, no
// PINWORK_SIM). The few places where the two must be driven differently are here.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bus/interrupt_fixture.hpp"
#include "core/child_process.hpp"

namespace pinwork::hardware {

// An emulated board as its kernel shows it (tests/fixtures/*-kernel-6.1*.txt), and the
// simulated board of the same name that stands in for it in the suite.
struct TargetBoard {
  const char* name;         // the simulated board's name
  const char* soc;          // the processor the library finds
  const char* model;        // how the board's model starts
  uint32_t base_page;       // the peripherals' first page
  uint32_t memory_mb;       // what the emulator gives the board
  int32_t status_led;       // the status LED's GPIO, -1 where it is not on the SoC's
  int32_t chip_base;        // the SoC chip's first sysfs number under Debian's 6.1
  const char* chip_label;   // the SoC chip's label
  unsigned lines;           // the SoC chip's lines
  uint32_t oscillator_khz;  // the clock managers' oscillator
  bool pwm_block_modelled;  // QEMU's raspi0 and raspi4b map nothing there: a load faults
};

inline constexpr TargetBoard kTargetBoards[] = {
    {"pizero", "BCM2835", "Raspberry Pi Zero", 0x20000, 512, 47, 458, "pinctrl-bcm2835", 54, 19200,
     false},
    {"pi2b", "BCM2836", "Raspberry Pi 2", 0x3F000, 1024, 47, 1994, "pinctrl-bcm2835", 54, 19200,
     true},
    {"pi3b", "BCM2837", "Raspberry Pi 3", 0x3F000, 1024, -1, 458, "pinctrl-bcm2835", 54, 19200,
     true},
    {"pi4b", "BCM2711", "Raspberry Pi 4", 0xFE000, 1024, 42, 454, "pinctrl-bcm2711", 58, 54000,
     false},
};

// The board in hand: the simulated one the test program was started on, or the emulated
// one known by its processor. Unknown boards fall back to the Pi 2.
inline const TargetBoard& target() {
  static const TargetBoard& board = []() -> const TargetBoard& {
    const char* simulated = std::getenv("PINWORK_SIM");
    for (const TargetBoard& candidate : kTargetBoards)
      if (simulated != nullptr ? candidate.name == std::string(simulated)
                               : candidate.soc == rpi_soc())
        return candidate;
    return kTargetBoards[1];
  }();
  return board;
}

// Whether the board's PWM block answers: the simulated ones all model it.
inline bool pwm_block_reachable() { return sim::active() || target().pwm_block_modelled; }

// On a simulated board every test starts afresh, its sysfs numbering pins like the
// emulated kernel; the emulated board is taken as it is.
class OnBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sim::active()) {
      ASSERT_TRUE(sim::restart(target().name));
      sim::set_sysfs_gpio_base(target().chip_base);
    }
    ASSERT_TRUE(board_supported());
  }
};

// Standard output collected in a file while service threads write to it. The test's own
// failure messages land there too, so a failed test shows the whole text on standard error.
class CollectedStdout : public irqtest::CapturedStdout {
 public:
  ~CollectedStdout() {
    if (::testing::Test::HasFailure()) std::cerr << text();
  }
};

// The edge sampler module's count of its looks at the levels; false without the module.
inline bool edge_sampler_samples(unsigned long& samples) {
  return static_cast<bool>(std::ifstream("/sys/module/edge_sampler/parameters/samples") >> samples);
}

// Waits until the emulated board has seen the levels as they are now. Its edges are seen
// by the edge sampler module, which looks about every millisecond: this waits until the
// sampler has counted two more looks and the interrupts they raised were served, so that
// no pulse falls between two looks and no event is written late, however a loaded host
// runs the guest. Without the module a short sleep stands in.
inline void settle_levels() {
  if (sim::active()) return;
  unsigned long start = 0, now = 0;
  if (!edge_sampler_samples(start)) {
    wait_milliseconds(10);
    return;
  }
  for (int waited_ms = 0; waited_ms < 5000; ++waited_ms) {
    if (!edge_sampler_samples(now) || now >= start + 2) return;
    wait_milliseconds(1);
  }
}

// Drives an input pin from outside. The simulated board has an API for it. A real chip
// needs a wire; the emulated GPIO block instead latches GPSET0/GPCLR0 stores into GPLEV
// for input pins too, so a store there plays the outside signal (on a real board that
// store does nothing to an input, which is why these tests are for the emulator).
inline void drive_input(int32_t gpio, bool level) {
  if (sim::active()) {
    sim::set_input(static_cast<unsigned>(gpio), level);
    return;
  }
  constexpr uint32_t kGpset0 = 7, kGpclr0 = 10;
  gpio_reg_write(level ? kGpset0 : kGpclr0, 1u << gpio, false, false);
  settle_levels();
}

// The SoC chip's base as the kernel (or the simulated board) numbers it.
inline int32_t sysfs_chip_base() {
  if (sim::active()) return target().chip_base;
  DIR* dir = ::opendir("/sys/class/gpio");
  int32_t base = 0;
  while (dir != nullptr) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string chip = std::string("/sys/class/gpio/") + entry->d_name;
    std::string label;
    if (!std::getline(std::ifstream(chip + "/label"), label) || label != target().chip_label)
      continue;
    std::ifstream(chip + "/base") >> base;
  }
  if (dir != nullptr) ::closedir(dir);
  return base;
}

// Whether the pin's sysfs folder exists, asked through the library's own file access
// (an attribute write that only fails to open when the folder is gone).
inline bool sysfs_exported(int32_t gpio) {
  const std::string dir = "/sys/class/gpio/gpio" + std::to_string(gpio + sysfs_chip_base());
  return gpio_sysfs_write(dir + "/direction", "in") != -2;
}

// Whether a device answers at 0x68 on I2C bus 1: the simulated Pi 2 carries a clock chip
// there; the emulator models no I2C controller, so nothing can answer.
inline bool i2c_clock_chip_answers() { return sim::active(); }

// Runs a program of this build as a child on the same board: a simulated board is
// named to it, the emulated one is simply there. A cross build's program that this
// machine's kernel cannot start (the spawn fails, or the child reports the failed exec
// with status 127) runs under the build's user-mode emulator instead.
inline testing::ChildResult run_program(const std::vector<std::string>& argv) {
  std::map<std::string, std::string> environment;
  if (sim::active()) environment["PINWORK_SIM"] = target().name;
  testing::ChildResult result = testing::run_child(argv, environment);
#ifdef PINWORK_HARDWARE_CHILD_EMULATOR
  const bool exec_failed =
      WIFEXITED(result.status) && WEXITSTATUS(result.status) == 127 && result.out.empty();
  if (result.status == -1 || exec_failed) {
    std::istringstream words(PINWORK_HARDWARE_CHILD_EMULATOR);
    std::vector<std::string> command{std::istream_iterator<std::string>(words), {}};
    command.insert(command.end(), argv.begin(), argv.end());
    result = testing::run_child(command, environment);
  }
#endif
  return result;
}

}  // namespace pinwork::hardware
