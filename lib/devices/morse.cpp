#include <atomic>

#include "devices/console.hpp"
#include "devices/device_state.hpp"
#include "devices/morse_table.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork {

namespace {

constexpr uint16_t kDefaultUnitMs = 120;

std::atomic<uint16_t> g_unit_ms{0};

struct Timing {
  uint16_t dot, dash, symbol_gap, char_gap, word_gap;
};

void key(uint16_t high_ms) {
  BB_OOK_PIN(true);
  wait_milliseconds(high_ms);
  BB_OOK_PIN(false);
}

void play_character(const std::string& character, const std::string& code, const Timing& t) {
  devices::write_out(character + " ");
  for (size_t i = 0; i < code.size(); ++i) {
    devices::write_out(std::string(1, code[i]));
    key(code[i] == '.' ? t.dot : t.dash);
    if (i + 1 < code.size()) wait_milliseconds(t.symbol_gap);
  }
  devices::write_out("\n");
}

}  // namespace

namespace devices {
void reset_morse_state() { g_unit_ms.store(0, std::memory_order_relaxed); }
}  // namespace devices

void MORSE_Speed(int32_t code) {
  uint16_t unit;
  switch (code) {
    case 1: unit = 1200; break;
    case 2: unit = 240; break;
    case 3: unit = 150; break;
    case 4: unit = 120; break;
    case 5: unit = 60; break;
    default: unit = kDefaultUnitMs; break;
  }
  g_unit_ms.store(unit, std::memory_order_relaxed);
}

void MORSE_Send(const std::string& text) {
  const uint16_t u = g_unit_ms.load(std::memory_order_relaxed);
  const Timing t{u, static_cast<uint16_t>(3 * u), u, static_cast<uint16_t>(3 * u),
                 static_cast<uint16_t>(7 * u)};
  LOG_Line(LOG_DEBUG, "Morse: " + text);
  devices::write_line("Morse: " + text);
  const std::string upper = Upper(text);
  for (size_t at = 0; at < upper.size();) {
    // A well-formed UTF-8 sequence is one character; any other byte stands alone.
    const size_t length = devices::utf8_char_length(upper, at);
    const std::string character = upper.substr(at, length);
    at += length;
    if (character == " ") {
      wait_milliseconds(t.word_gap);
      devices::write_out("\n");
      continue;
    }
    play_character(character, devices::morse_code(character), t);
    wait_milliseconds(t.char_gap);
  }
  devices::write_out("\n");
}

void MORSE_Test() {
  const int32_t saved_pin = BB_GetPin();
  BB_SetPin(rpi_status_led());
  MORSE_Speed(3);
  MORSE_Send("Hello this is a Morse Test.");
  BB_SetPin(saved_pin);
}

}  // namespace pinwork
