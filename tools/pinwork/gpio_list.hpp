#pragma once

// GPIOs on the command line: a number in the library's syntax (17, 0x11) or a name
// (GPIO17, gpio17), and where a command takes several, lists and ranges of them
// ("4,6,18-21").

#include <CLI/CLI.hpp>
#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>
#include <vector>

namespace pinwork::cli {

/// The highest GPIO number the library drives, on either pin chip.
inline constexpr int32_t kLastGpio = kGpioCount - 1;

inline constexpr const char* kGpioHelp = "GPIO: 17, GPIO17 or gpio17";
inline constexpr const char* kGpioListHelp = "GPIOs: 17 or GPIO17, lists and ranges like 4,6,18-21";

/// Reads one GPIO; returns an empty text, or what is wrong with it.
std::string parse_gpio(const std::string& text, int32_t& gpio);
/// Reads a list of GPIOs and ranges, in the order given; returns an empty text, or what
/// is wrong with it.
std::string parse_gpio_list(const std::string& text, std::vector<int32_t>& gpios);

/// Adds a GPIO argument (positional when name has no dash).
CLI::Option* add_gpio(CLI::App* app, const std::string& name, int32_t& gpio,
                      const std::string& text);
/// Adds a one-word GPIO list argument.
CLI::Option* add_gpio_list_word(CLI::App* app, const std::string& name, std::vector<int32_t>& gpios,
                                const std::string& text);
/// Adds a GPIO list argument; each word may be a list, so "4,6 18-21" works too.
CLI::Option* add_gpio_list(CLI::App* app, const std::string& name, std::vector<int32_t>& gpios,
                           const std::string& text);

}  // namespace pinwork::cli
