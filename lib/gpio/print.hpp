#pragma once

#include <string>

namespace pinwork::gpio {

// Writes one line to standard output in a single call, so lines of the PWM threads and
// the caller do not mix within a line.
void print_line(const std::string& line);

}  // namespace pinwork::gpio
