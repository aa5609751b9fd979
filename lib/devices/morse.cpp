/*
 * Sends text as Morse code on the on-off-keying pin while echoing it to standard output.
 * MORSE_Speed sets a shared unit length in milliseconds. MORSE_Send turns the text into steps
 * first, then plays them with a pulse timeline. It stops early when a wait on that timeline
 * returns false.
 */
#include <atomic>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "devices/device_state.hpp"
#include "devices/morse_steps.hpp"
#include "devices/pulse_timeline.hpp"

namespace pinwork {

namespace {

constexpr uint16_t kDefaultUnitMs = 120;

// The unit is 0 until MORSE_Speed runs. The start calls MORSE_Speed(-1) at step 10.6, which sets
// the default.
std::atomic<uint16_t> g_unit_ms{0};

}  // namespace

namespace devices {
void reset_morse_state() { g_unit_ms.store(0, std::memory_order_relaxed); }
}  // namespace devices

void MORSE_Speed(int32_t code) {
  uint16_t unit;
  switch (code) {
    case 1: unit = 1200; break;
    case 2: unit = 240; break;
    // For example, unit 150 ms makes a dash 450 ms and a word gap 1050 ms.
    case 3: unit = 150; break;
    case 4: unit = 120; break;
    case 5: unit = 60; break;
    default: unit = kDefaultUnitMs; break;
  }
  g_unit_ms.store(unit, std::memory_order_relaxed);
}

void MORSE_Send(const std::string& text) {
  // The unit is read once, so a speed change takes effect only from the next MORSE_Send.
  const int64_t unit_us = int64_t{g_unit_ms.load(std::memory_order_relaxed)} * 1000;
  LOG_Line(LOG_DEBUG, "Morse: " + text);
  base::print_line("Morse: " + text);
  const std::vector<devices::MorseStep> steps = devices::morse_steps(text);
  devices::PulseTimeline timeline;
  bool keying = true;
  for (const devices::MorseStep& step : steps) {
    switch (step.kind) {
      case devices::MorseStep::Kind::Echo: base::print_text(step.echo); break;
      case devices::MorseStep::Kind::Mark:
        BB_OOK_PIN(true);
        keying = timeline.wait(step.units * unit_us);
        // The pin is released before the keying result is checked, so a stopped mark never leaves
        // the pin on.
        BB_OOK_PIN(false);
        break;
      case devices::MorseStep::Kind::Gap: keying = timeline.wait(step.units * unit_us); break;
    }
    if (!keying) {
      base::print_text("\n");
      break;
    }
  }
}

void MORSE_Test() {
  // The test borrows the status LED pin and puts the caller's pin back afterwards.
  const int32_t saved_pin = BB_GetPin();
  BB_SetPin(rpi_status_led());
  MORSE_Speed(3);
  MORSE_Send("Hello this is a Morse Test.");
  BB_SetPin(saved_pin);
}

}  // namespace pinwork
