/*
 * Formats doubles with std::to_chars, which ignores the locale, so the decimal point is always a
 * dot, whatever locale a GUI toolkit may have set.
 */
#include "gpio/number_text.hpp"

#include <charconv>

namespace pinwork::gpio {

std::string fixed_decimals(double value, int decimals) {
  char text[400];  // room for the largest double in fixed notation
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string significant_digits(double value) {
  // Six significant digits with sign, point and exponent fit in 32 characters.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  return std::string(text, end);
}

}  // namespace pinwork::gpio
