#pragma once

// Argument checks shared by the subcommands. Numbers follow the library's own syntax
// (decimal, or hexadecimal after 0x or $), so the tool reads them as the library does.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::cli {

/// The simulated boards' names, comma-separated.
std::string simulated_boards();
/// simulated_boards() and the custom:HARDWARE:REVISION form.
std::string board_choices();
/// Accepts the simulated board names and custom:HARDWARE:REVISION.
CLI::Validator board_name();
/// Accepts a log level name (any case) or its number 0 to 7.
CLI::Validator log_level();
/// The level a checked --log value names.
t_ErrorLevel parse_log_level(const std::string& text);

/// A whole number from lo to hi in the library's syntax.
bool parse_number(const std::string& text, int64_t lo, int64_t hi, int64_t& value);
/// Accepts what parse_number accepts.
CLI::Validator number_in(int64_t lo, int64_t hi);

/// Adds a number argument (positional when name has no dash) checked against lo..hi.
template <class T>
CLI::Option* add_number(CLI::App* app, const std::string& name, T& value, const std::string& text,
                        int64_t lo, int64_t hi) {
  return app
      ->add_option_function<std::string>(
          name,
          [&value, lo, hi](const std::string& arg) {
            int64_t number = 0;
            parse_number(arg, lo, hi, number);
            value = static_cast<T>(number);
          },
          text)
      ->check(number_in(lo, hi));
}

/// Accepts a real number above 0.
CLI::Validator positive_number();

/// Turns a byte in the library's syntax (0 to 0xFF) into its decimal text for a uint8_t
/// option; refuses anything else.
CLI::Validator byte_value();

/// Accepts a real number from lo to hi; the refusal names the value as what.
CLI::Validator real_in(double lo, double hi, const std::string& what);

/// The longest --for: eleven and a half days, far inside what the clocks can add.
inline constexpr double kMaxSeconds = 1000000;

/// Adds --for SECONDS: how long a command keeps running, 0 (the default) until Ctrl-C.
CLI::Option* add_seconds(CLI::App* sub, double& seconds);

}  // namespace pinwork::cli
