// The library's own self-tests. Ctrl-C asks them to finish at their next step, as the
// library's stop request does.
#include <functional>
#include <map>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "gpio_list.hpp"
#include "hardware.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

// about is the text shown in help. Tests with needs_registers false run even without mapped
// registers. A test marked until_stopped returns kOk after Ctrl-C, where others report that they
// were stopped.
struct SelfTest {
  const char* about;
  std::function<void()> run;
  bool needs_registers = true;
  bool until_stopped = false;  // has no end of its own, so a stop is its normal end
};

// The positional entries fill about, run and then needs_registers, in that order. The map is
// allocated once and never freed. Its sorting by name fixes the order of both the help list and
// the accepted names.
const std::map<std::string, SelfTest>& self_tests() {
  static const auto* tests = new std::map<std::string, SelfTest>{
      {"blink", {"blink the status LED ten times (20 s)", GPIO_PIN_TOGGLE_TEST}},
      {"toggle-led", {"toggle the status LED 100,000,000 times", GPIO_Toggle_Test_LED}},
      {"mmap-speed", {"memory against register read speed", mmap_speed_test}},
      {"pwm", {"PWM sweeps on GPIO 18, software then hardware (40 s)", GPIO_PWM_Test_All}},
      {"gpio", {"every plain GPIO pin high and low at the return key", GPIO_Test_All}},
      {"servo",
       {.about = "three servos on header pins 15, 16 and 18 (runs until Ctrl-C)",
        .run = SERVO_Test,
        .until_stopped = true}},
      {"int", {"rising edges on GPIO 22 for 30 s", gpio_int_test}},
      {"i2c", {"register 5 of the clock chip at 0x68", i2c_test}},
      {"pty",
       {"a pseudo-terminal at /dev/testbidir with two more terminals (105 s)",
        Test_BiDirectionDevice_in_UserSpace, false}},
      {"encoder",
       {"an encoder on header pins 15 and 16 until its switch on 18 was pressed 3 times",
        ENC_Test}},
      {"piface",
       {.about = "PiFace board 0: buttons, outputs, relays, then LEDs until Ctrl-C",
        .run = [] { pfio_test(0); },
        .needs_registers = false,
        .until_stopped = true}},
      {"elro",
       {"an ELRO socket (1000110000) on and off 15 times through header pin 13 (70 s)", ELRO_TEST}},
      {"morse", {"a sentence in Morse code on the status LED (35 s)", MORSE_Test}},
      {"pid",
       {.about = "a PID loop against a simulated process, a line a second until Ctrl-C",
        .run = PID_Test2,
        .needs_registers = false,
        .until_stopped = true}},
  };
  return *tests;
}

// Builds the help for NAME, one indented "name: about" line per test in the map's sorted order.
std::string self_test_list() {
  std::string list = "Self-test to run:";
  for (const auto& [name, test] : self_tests()) list += "\n  " + name + ": " + test.about;
  return list;
}

struct ToggleArgs {
  int32_t gpio = 0;
  uint64_t samples = 1000000;
};

}  // namespace

void add_selftest_commands(CLI::App& app, Command& command) {
  auto toggle_args = std::make_shared<ToggleArgs>();
  auto* toggle = app.add_subcommand(
      "toggle", "Switch a GPIO on and off as fast as possible and print the rate");
  add_gpio(toggle, "GPIO", toggle_args->gpio, kGpioHelp)->required();
  add_number(toggle, "SAMPLES", toggle_args->samples, "On/off cycles (default 1000000)", 1,
             0xFFFFFFFF);
  on_run(toggle, command, [toggle_args] {
    if (!registers_mapped()) return kFailed;
    GPIO_Toggle_Test(toggle_args->gpio, toggle_args->samples);
    // Answers kFailed when Ctrl-C cut the cycles short.
    return ran_in_full("toggle", "the last cycle");
  });

  auto name = std::make_shared<std::string>();
  auto* test = app.add_subcommand("test", "Run one of the library's self-tests");
  std::vector<std::string> names;
  // IsMember lets CLI reject an unknown name during parsing, so the at() lookup in the run lambda
  // always finds its entry.
  for (const auto& entry : self_tests()) names.push_back(entry.first);
  test->add_option("NAME", *name, self_test_list())->required()->check(CLI::IsMember(names));
  on_run(test, command, [name] {
    const SelfTest& test = self_tests().at(*name);
    if (test.needs_registers && !registers_mapped()) return kFailed;
    test.run();
    return test.until_stopped ? kOk : ran_in_full("test", "the self-test ended");
  });
}

}  // namespace pinwork::cli
