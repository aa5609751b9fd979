/*
 * Checks and converts the tool's command-line arguments, mostly as CLI11 validators that return an
 * empty string to accept and a refusal text otherwise. Whole numbers all pass through
 * parse_number, which reads them with the library's own Str2Num or Str2UNum and then applies a
 * range, so validators and add_number agree on what a number is. Log levels are found by name or
 * number in one table whose positions are the level values. byte_value is a transform: it rewrites
 * the argument to decimal text before CLI11 stores it.
 */
#include "args.hpp"

#include <array>
#include <pinwork/sim.hpp>
#include <sstream>

namespace pinwork::cli {

namespace {

// Each name's position is its level number, "all" 0 up to "none" 7, so level_index can return the
// index and parse_log_level can cast it.
constexpr std::array<const char*, 8> kLevelNames{"all",     "debug", "info",   "notice",
                                                 "warning", "error", "urgent", "none"};

int level_index(const std::string& text) {
  // Names are compared after Lower, so "Warning" matches index 4; the number fallback below still
  // reads the text as given.
  const std::string name = Lower(text);
  for (size_t i = 0; i < kLevelNames.size(); ++i)
    if (name == kLevelNames[i]) return static_cast<int>(i);
  int64_t number = 0;
  // Level numbers are held to 0 to 7, so "3" means the same as "notice" and "8" falls through to
  // -1.
  if (parse_number(text, 0, 7, number)) return static_cast<int>(number);
  // -1 is refused by log_level, so parse_log_level only ever casts checked text.
  return -1;
}

}  // namespace

std::string simulated_boards() {
  std::string names;
  // A separator goes before every name but the first: names a, b, c give "a, b, c"; no names give
  // an empty string.
  for (const auto& name : sim::board_names()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

std::string board_choices() { return simulated_boards() + ", or custom:HARDWARE:REVISION"; }

CLI::Validator board_name() {
  return CLI::Validator(
      [](const std::string& name) -> std::string {
        sim::BoardFiles files;
        // Acceptance rests only on sim::board_files finding files for the name; the files
        // themselves are discarded.
        if (sim::board_files(name, files)) return {};
        return "unknown board " + name + " (boards: " + board_choices() + ")";
      },
      "BOARD");
}

CLI::Validator log_level() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return level_index(text) < 0 ? "unknown log level " + text : std::string{};
      },
      "LEVEL");
}

t_ErrorLevel parse_log_level(const std::string& text) {
  return static_cast<t_ErrorLevel>(level_index(text));
}

bool parse_number(const std::string& text, int64_t lo, int64_t hi, int64_t& value) {
  // A negative lo selects the signed 32-bit parser; otherwise the unsigned one is used, so bounds
  // such as 0xFFFFFFFE still fit.
  if (lo < 0) {
    int32_t number = 0;
    if (!Str2Num(text, number)) return false;
    value = number;
  } else {
    uint32_t number = 0;
    if (!Str2UNum(text, number)) return false;
    value = number;
  }
  // The range test runs on int64_t, so unsigned 32-bit values compare without overflow; value is
  // written even when this returns false.
  return value >= lo && value <= hi;
}

CLI::Validator number_in(int64_t lo, int64_t hi) {
  return CLI::Validator(
      [lo, hi](const std::string& text) -> std::string {
        int64_t value = 0;
        if (parse_number(text, lo, hi, value)) return {};
        return text + " is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
      },
      "NUMBER");
}

CLI::Validator positive_number() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        double value = 0;
        // The text must parse as a real and be above 0: "0.5" passes, "0" and "-1" are refused.
        return CLI::detail::lexical_cast(text, value) && value > 0
                   ? ""
                   : text + " is not a number above 0";
      },
      "POSITIVE");
}

CLI::Validator byte_value() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        int64_t byte = 0;
        if (!parse_number(text, 0, 0xFF, byte)) return text + " is not a byte (0 to 0xFF)";
        text = std::to_string(byte);
        return {};
      },
      "BYTE");
}

CLI::Validator real_in(double lo, double hi, const std::string& what) {
  return CLI::Validator(
      [lo, hi, what](const std::string& text) -> std::string {
        double value = 0;
        // NaN compares false with everything, so it fails this test too.
        if (CLI::detail::lexical_cast(text, value) && value >= lo && value <= hi) return {};
        std::ostringstream refusal;
        // Ten digits keep a bound such as 1000000 printed as 1000000 instead of the default 1e+06.
        refusal.precision(10);
        refusal << text << " is not " << what << " from " << lo << " to " << hi;
        return refusal.str();
      },
      "NUMBER");
}

CLI::Option* add_seconds(CLI::App* sub, double& seconds) {
  // 0 is allowed because it means running until Ctrl-C.
  return sub->add_option("--for", seconds, "Seconds to keep running (default: until Ctrl-C)")
      ->check(real_in(0, kMaxSeconds, "a number of seconds"));
}

}  // namespace pinwork::cli
