#pragma once

// The library's plain output on standard output. Each call is one stdio write, flushed
// at once: lines of the library's threads and of the caller never mix within a line,
// and they interleave correctly with the pin activity they describe.

#include <string>

namespace pinwork::base {

void print_text(const std::string& text);

// The line and its end, as one write.
void print_line(const std::string& line);

}  // namespace pinwork::base
