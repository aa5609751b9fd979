/*
 * Drives an on-off-keyed transmitter by toggling one GPIO according to a telegram of symbols.
 * BB_BitBang first parses a pattern table into four slots, one each for the symbols 0, 1, X and S.
 * It then plays each telegram symbol's letters in turn: H and L set the pin through BB_OOK_PIN,
 * while p, P and S wait the short, long or sync time on one PulseTimeline. The pin number lives in
 * one atomic shared by BB_SetPin, BB_GetPin, BB_InitPin and the reset and assign hooks; a value
 * below 1 means there is no pin.
 */
#include <array>
#include <atomic>
#include <pinwork/pinwork.hpp>
#include <vector>

#include "devices/device_state.hpp"
#include "devices/pulse_timeline.hpp"

namespace pinwork {

namespace {

// Relaxed ordering is enough because only the number itself is shared; nothing else is published
// along with it.
std::atomic<int32_t> g_ook_pin{0};

// An unknown letter in a play string becomes Wrong, and is logged each time it is played rather
// than when it is parsed.
enum class Action { High, Low, WaitShort, WaitLong, WaitSync, Ignore, Wrong };

// A play string turned into actions once per call, so that the telegram loop does
// no parsing between edges.
struct PlayString {
  std::string text;
  std::vector<Action> actions;
};

// Case only matters for waits: 'p' is the short wait and 'P' the long one, while H/h and L/l give
// the same edge.
Action action_of(char letter) {
  switch (letter) {
    case 'H':
    case 'h': return Action::High;
    case 'L':
    case 'l': return Action::Low;
    case 'p': return Action::WaitShort;
    case 'P': return Action::WaitLong;
    case 'S': return Action::WaitSync;
    case ' ': return Action::Ignore;
    default: return Action::Wrong;
  }
}

// Index of a telegram symbol in the pattern slots; -1 for a blank, -2 for anything else.
int symbol_slot(char symbol) {
  switch (symbol) {
    case '0': return 0;
    case '1': return 1;
    case 'X': return 2;
    case 'S': return 3;
    case ' ': return -1;
    default: return -2;
  }
}

// Items whose symbol is not a single 0, 1, X or S are skipped, and a symbol that is never defined
// keeps an empty play string, which plays as nothing. Example: "0,HpLP;S,HpLS" fills slot 0 with
// High, WaitShort, Low, WaitLong and slot 3 with High, WaitShort, Low, WaitSync.
std::array<PlayString, 4> parse_pattern_table(const std::string& table) {
  std::array<PlayString, 4> slots;
  const uint32_t count = Item_Count(table, ";", "");
  for (uint32_t i = 1; i <= count; ++i) {
    const std::string definition = Select_Item(table, ";", "", static_cast<int32_t>(i));
    const std::string symbol = Select_Item(definition, ",", "", 1);
    if (symbol.size() != 1) continue;
    const int slot = symbol_slot(symbol[0]);
    if (slot < 0) continue;
    PlayString& play = slots[static_cast<size_t>(slot)];
    play.text = Select_Item(definition, ",", "", 2);
    // A later item for the same symbol replaces the earlier one; without this clear its actions
    // would be appended instead.
    play.actions.clear();
    for (char letter : play.text) play.actions.push_back(action_of(letter));
  }
  return slots;
}

// Plays one symbol's actions; false when a wait ended for a stop.
bool play_symbol(const PlayString& play, devices::PulseTimeline& timeline, int32_t short_us,
                 int32_t long_us, int32_t sync_us) {
  for (size_t i = 0; i < play.actions.size(); ++i) {
    bool going = true;
    switch (play.actions[i]) {
      case Action::High: BB_OOK_PIN(true); break;
      case Action::Low: BB_OOK_PIN(false); break;
      case Action::WaitShort: going = timeline.wait(short_us); break;
      case Action::WaitLong: going = timeline.wait(long_us); break;
      case Action::WaitSync: going = timeline.wait(sync_us); break;
      case Action::Ignore: break;
      // An unknown letter is only logged, and the rest of the symbol's actions still play.
      case Action::Wrong:
        LOG_Line(Log_ERROR, "BB_BitBang: wrong pattern: " + std::string(1, play.text[i]) +
                                " playstr " + play.text);
        break;
    }
    // A stopped wait ends the symbol at once with the pin as the last edge left it; the caller
    // then drives it low.
    if (!going) return false;
  }
  return true;
}

}  // namespace

namespace devices {
// These set or clear the pin without BB_SetPin's logging and without switching the GPIO to output.
void reset_ook_state() { g_ook_pin.store(0, std::memory_order_relaxed); }
void assign_ook_pin(int32_t gpio) { g_ook_pin.store(gpio, std::memory_order_relaxed); }
}  // namespace devices

// With no usable pin (below 1) it logs an error and leaves the hardware untouched.
void BB_OOK_PIN(bool state) {
  const int32_t pin = g_ook_pin.load(std::memory_order_relaxed);
  // Called between timed pulses: the debug text is only built when it will be written.
  if (LOG_GetLevel() <= LOG_DEBUG)
    LOG_Line(LOG_DEBUG, "BB_OOK_PIN(state: " + Bool2Str(state) + " Pin: " + Num2Str(pin));
  if (pin < 1) {
    LOG_Line(Log_ERROR, "BB_OOK_PIN: unknown GPIO number " + Num2Str(pin));
    return;
  }
  gpio_write_pin(pin, state);
}

// The table is parsed once, and one timeline spans every round, so each wait counts from the end
// of the previous one across symbol and round boundaries. A repeat of 0 or less sends nothing.
// Blanks are skipped silently, and other unknown symbols are logged and skipped.
void BB_BitBang(const std::string& telegram, const std::string& pattern_table, int32_t short_us,
                int32_t long_us, int32_t sync_us, int32_t repeat) {
  const std::array<PlayString, 4> slots = parse_pattern_table(pattern_table);
  devices::PulseTimeline timeline;
  for (int32_t round = 0; round < repeat; ++round) {
    for (char symbol : telegram) {
      const int slot = symbol_slot(symbol);
      if (slot == -1) continue;
      if (slot < 0) {
        LOG_Line(Log_ERROR,
                 "BB_BitBang: wrong pattern: " + std::string(1, symbol) + " in " + telegram);
        continue;
      }
      if (!play_symbol(slots[static_cast<size_t>(slot)], timeline, short_us, long_us, sync_us)) {
        // Stopped: the transmitter must not be left keyed.
        BB_OOK_PIN(false);
        return;
      }
    }
  }
}

// The number is stored even when it is 0 or negative, which makes BB_OOK_PIN refuse to drive; only
// a positive number is switched to output.
void BB_SetPin(int32_t gpio) {
  g_ook_pin.store(gpio, std::memory_order_relaxed);
  LOG_Line(LOG_DEBUG, "BB_SetPin: " + Num2Str(gpio));
  if (gpio > 0) gpio_set_OUTPUT(gpio);
}

int32_t BB_GetPin() { return g_ook_pin.load(std::memory_order_relaxed); }

// Known module names map to header pin 13 or, for RFM22B, to 11. Otherwise the first comma item,
// when it parses as a number above 0, is used as the header pin, so "7" goes through
// hdrpin_to_gpio(7). Any other text stores the parsed number directly: 0 for "0", or -1 when it
// does not parse.
void BB_InitPin(const std::string& kind_or_header_pin) {
  const std::string kind = Upper(kind_or_header_pin);
  uint32_t converted = 0;
  const int64_t number =
      Str2UNum(Select_Item(kind, ",", "", 1), converted) ? static_cast<int64_t>(converted) : -1;
  int64_t header_pin = 0;
  if (kind == "TLP434A" || kind == "TX433N" || kind == "TWS-BS")
    header_pin = 13;
  else if (kind == "RFM22B")
    header_pin = 11;
  else if (number > 0)
    header_pin = number;
  if (header_pin == 0) {
    BB_SetPin(static_cast<int32_t>(number));
    return;
  }
  // Beyond the connector the lookup answers its out-of-range code anyway.
  BB_SetPin(hdrpin_to_gpio(header_pin > 40 ? 41 : static_cast<int32_t>(header_pin)));
}

}  // namespace pinwork
