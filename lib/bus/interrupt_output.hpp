#pragma once

// Interrupt messages go to standard output as plain lines. Each line is one stdio call,
// so lines of several service threads never mix.

#include <cstdio>
#include <string>

namespace pinwork::bus {

inline void put_line(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace pinwork::bus
