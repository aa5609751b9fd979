#pragma once

// The action words of `pin` and `header`: in, out, high, low, read, pull up|down|off,
// alt N. They run left to right on one pin, so a single command line can set a pin up,
// drive it and read it back.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwork::cli {

struct PinAction {
  enum Kind { In, Out, High, Low, Read, PullUp, PullDown, PullOff, Alt } kind;
  int alt = 0;  // ALT number 0 to 5 for Alt
};

/// Parses the words; returns an empty text, or what is wrong with them.
std::string parse_pin_actions(const std::vector<std::string>& words,
                              std::vector<PinAction>& actions);

/// Runs the actions on a GPIO; read prints the label, then H or L, on its own line.
void run_pin_actions(int32_t gpio, const std::vector<PinAction>& actions,
                     const std::string& label = "");

}  // namespace pinwork::cli
