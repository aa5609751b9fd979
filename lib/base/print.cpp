/*
 * Writes text to stdout, flushing after each call so it appears at once.
 */
#include "base/print.hpp"

#include <cstdio>

namespace pinwork::base {

void print_text(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void print_line(const std::string& line) { print_text(line + "\n"); }

}  // namespace pinwork::base
