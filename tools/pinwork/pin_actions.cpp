/*
 * Pin actions are handled in two passes. parse_pin_actions turns command words into a list of
 * PinAction values, case-insensitively; pull and alt each take the following word as their
 * argument. run_pin_actions then applies that list to one GPIO, in the order given. The whole list
 * is parsed before anything touches the pin.
 */
#include "pin_actions.hpp"

#include <iostream>
#include <map>
#include <pinwork/pinwork.hpp>

namespace pinwork::cli {

namespace {

// Words that need no argument; built once and kept for the program's life.
const std::map<std::string, PinAction::Kind>& plain_words() {
  static const auto* words = new std::map<std::string, PinAction::Kind>{
      {"in", PinAction::In},   {"out", PinAction::Out},   {"high", PinAction::High},
      {"low", PinAction::Low}, {"read", PinAction::Read},
  };
  return *words;
}

const std::map<std::string, PinAction::Kind>& pull_words() {
  static const auto* words = new std::map<std::string, PinAction::Kind>{
      {"up", PinAction::PullUp}, {"down", PinAction::PullDown}, {"off", PinAction::PullOff}};
  return *words;
}

// Pin modes of the ALT numbers 0 to 5.
constexpr t_port_dir kAltModes[] = {ALT0, ALT1, ALT2, ALT3, ALT4, ALT5};

}  // namespace

std::string parse_pin_actions(const std::vector<std::string>& words,
                              std::vector<PinAction>& actions) {
  actions.clear();
  // i also moves forward inside the loop when pull or alt takes its argument word.
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string word = Lower(words[i]);
    if (auto plain = plain_words().find(word); plain != plain_words().end()) {
      actions.push_back({plain->second});
    } else if (word == "pull") {
      if (i + 1 == words.size()) return "pull needs up, down or off";
      // ["out","pull","up","high"] gives Out, PullUp, High.
      auto pull = pull_words().find(Lower(words[++i]));
      if (pull == pull_words().end()) return "pull needs up, down or off, not " + words[i];
      actions.push_back({pull->second});
    } else if (word == "alt") {
      uint32_t alt = 0;
      if (i + 1 == words.size()) return "alt needs a number from 0 to 5";
      // Str2UNum accepts a number and the bound keeps alt within 0..5, the index range of
      // kAltModes.
      if (!Str2UNum(words[++i], alt) || alt > 5)
        return "alt needs a number from 0 to 5, not " + words[i];
      actions.push_back({PinAction::Alt, static_cast<int>(alt)});
    } else {
      // The message repeats the word as the user spelt it, not its lowercase form.
      return "unknown pin action " + words[i];
    }
  }
  // No words at all mean a single Read.
  if (actions.empty()) actions.push_back({PinAction::Read});
  return {};
}

void run_pin_actions(int32_t gpio, const std::vector<PinAction>& actions,
                     const std::string& label) {
  // Actions run in the given order, so "out high" sets the direction before it drives the level.
  for (const auto& action : actions) {
    switch (action.kind) {
      case PinAction::In: gpio_set_INPUT(gpio); break;
      case PinAction::Out: gpio_set_OUTPUT(gpio); break;
      case PinAction::High: gpio_write_pin(gpio, true); break;
      case PinAction::Low: gpio_write_pin(gpio, false); break;
      // Prints the label directly followed by the level that Bool2LVL gives.
      case PinAction::Read: std::cout << label << Bool2LVL(gpio_read_pin(gpio)) << '\n'; break;
      case PinAction::PullUp: gpio_set_PULLUPORDOWN(gpio, true, true); break;
      case PinAction::PullDown: gpio_set_PULLUPORDOWN(gpio, true, false); break;
      case PinAction::PullOff: gpio_set_PULLUPORDOWN(gpio, false, false); break;
      case PinAction::Alt: gpio_set_PINMODE(gpio, kAltModes[action.alt]); break;
    }
  }
}

}  // namespace pinwork::cli
