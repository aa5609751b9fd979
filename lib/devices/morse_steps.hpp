#pragma once

// A text turned into what keying it does, before any of it is played: the echo for the
// user, the marks and the gaps, each in Morse units.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwork::devices {

struct MorseStep {
  enum class Kind { Echo, Mark, Gap };
  Kind kind;
  std::string echo;    // Echo: text written to standard output as it stands
  uint32_t units = 0;  // Mark: 1 for a dot, 3 for a dash; Gap: 1, 3 or 7
};

std::vector<MorseStep> morse_steps(const std::string& text);

}  // namespace pinwork::devices
