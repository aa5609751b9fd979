#pragma once

#include <string>

namespace pinwork::gpio {

// Writes one line to standard output in a single call, so lines of the PWM threads and
// the caller do not mix within a line.
void print_line(const std::string& line);

// value with the given number of decimals and a decimal point under any locale (a GUI
// toolkit may have set one with a decimal comma).
std::string fixed_decimals(double value, int decimals);

// value with six significant digits, as printf's %g writes it, under any locale.
std::string significant_digits(double value);

}  // namespace pinwork::gpio
