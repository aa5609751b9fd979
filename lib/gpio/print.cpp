/*
 * Builds the text with its newline first, then writes and flushes it in one fwrite call.
 */
#include "gpio/print.hpp"

#include <cstdio>

namespace pinwork::gpio {

void print_line(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace pinwork::gpio
