#pragma once

#include <string>

namespace pinwork::gpio {

// value with the given number of decimals and a decimal point under any locale (a GUI
// toolkit may have set one with a decimal comma).
std::string fixed_decimals(double value, int decimals);

// value with six significant digits, as printf's %g writes it, under any locale.
std::string significant_digits(double value);

}  // namespace pinwork::gpio
