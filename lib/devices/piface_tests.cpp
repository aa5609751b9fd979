/*
 * Runs interactive self-tests of the I/O board: buttons are read for ten seconds, each output is
 * switched on and then off, both relays toggle five times, and an endless LED show follows. Every
 * wait goes through the self-test stop. pfio_test runs the four tests in order and skips the rest
 * once a stop is requested. The output tests switch every output off when they are stopped.
 */
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "core/selftest_stop.hpp"

namespace pinwork {

namespace {

// A test asked to stop leaves every output and relay off, as the tests end on their own.
bool wait_or_switch_off(uint8_t devadr, uint32_t milliseconds) {
  if (core::selftest_wait(milliseconds)) return true;
  pfio_write_output(devadr, 0x00);
  return false;
}

}  // namespace

void pfio_test_input(uint8_t devadr) {
  base::print_line("Push the buttons [S1..S4] (runtime 10secs)");
  for (int i = 0; i < 10; ++i) {
    const uint8_t input = pfio_read_input(devadr);
    std::string line = "Input port: 0x" + Num2Hex(input, 2);
    // The button is only named when some input is active, since pfio_button also answers 1 when
    // none is.
    if (input != 0) line += " Button pressed S" + UNum2Str(pfio_button(input));
    base::print_line(line);
    if (!core::selftest_wait(1000)) return;
  }
}

void pfio_test_output(uint8_t devadr) {
  base::print_line("Output test (runtime 20secs)");
  // The first pass switches outputs 1..8 on one per second and the second switches them off, so up
  // to all eight are on together.
  for (bool on : {true, false}) {
    for (uint8_t k = 1; k <= 8; ++k) {
      base::print_line("OUTPUT " + UNum2Str(k) + (on ? " ON" : " OFF"));
      pfio_OUTPUT(devadr, k, on);
      if (!wait_or_switch_off(devadr, 1000)) return;
    }
  }
}

void pfio_test_relay(uint8_t devadr) {
  base::print_line("Relay test (runtime 20secs)");
  for (int round = 0; round < 5; ++round) {
    for (uint8_t num = 1; num <= 2; ++num) {
      base::print_line("Relay " + UNum2Str(num) + " ON");
      pfio_RELAY(devadr, num, true);
      if (!wait_or_switch_off(devadr, 1000)) return;
      base::print_line("Relay " + UNum2Str(num) + " OFF");
      pfio_RELAY(devadr, num, false);
      if (!wait_or_switch_off(devadr, 1000)) return;
    }
  }
}

void pfio_test_led(uint8_t devadr) {
  // Four whole-port patterns are played 100 ms apart, ten times over, with the port cleared after
  // each run.
  static constexpr uint8_t kPatterns[] = {0x84, 0x48, 0x30, 0x48};
  base::print_line("LED test (runtime infinite)");
  for (;;) {
    for (int round = 0; round < 2; ++round) {
      // Only outputs 3..8 are chased on and off, leaving 1 and 2, the ones pfio_RELAY switches.
      for (uint8_t k = 3; k <= 8; ++k) {
        pfio_OUTPUT(devadr, k, true);
        if (!wait_or_switch_off(devadr, 100)) return;
        pfio_OUTPUT(devadr, k, false);
        if (!wait_or_switch_off(devadr, 100)) return;
      }
    }
    for (int round = 0; round < 10; ++round) {
      for (uint8_t pattern : kPatterns) {
        pfio_write_output(devadr, pattern);
        if (!wait_or_switch_off(devadr, 100)) return;
      }
      pfio_write_output(devadr, 0x00);
    }
  }
}

// Each test returns early on a stop without reporting it, so the stop flag is checked again before
// each following test.
void pfio_test(uint8_t devadr) {
  pfio_test_input(devadr);
  if (!selftest_stop_requested()) pfio_test_output(devadr);
  if (!selftest_stop_requested()) pfio_test_relay(devadr);
  if (!selftest_stop_requested()) pfio_test_led(devadr);
}

}  // namespace pinwork
