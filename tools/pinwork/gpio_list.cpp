/*
 * Turns command-line text into GPIO numbers. parse_gpio reads one number, with an optional "gpio"
 * prefix in any case. parse_gpio_list splits the text at commas and expands dash ranges, reading
 * each end through parse_gpio. The add_ functions register CLI11 options whose validators run
 * these same parsers, so a bad value is refused before the option's callback runs. That is why the
 * callbacks can ignore the text the parsers return.
 */
#include "gpio_list.hpp"

#include <pinwork/pinwork.hpp>

#include "args.hpp"

namespace pinwork::cli {

namespace {

const std::string kLast = std::to_string(kLastGpio);

// Every refusal reads "input: reason", for example "GPIO99: no GPIO above " followed by kLast.
std::string refusal(const std::string& text, const std::string& why) { return text + ": " + why; }

}  // namespace

std::string parse_gpio(const std::string& text, int32_t& gpio) {
  std::string number = text;
  // rfind at position 0 is a starts-with test, so "GPIO17" and "gpio17" leave "17", while "17"
  // stays whole; a bare "gpio" leaves an empty number, which the next check refuses.
  if (Lower(text).rfind("gpio", 0) == 0) number = text.substr(4);
  int64_t value = 0;
  // The wide upper bound lets any 32-bit value in the library's number syntax through, so that a
  // number that is merely too high gets the clearer message below.
  if (number.empty() || !parse_number(number, 0, 0xFFFFFFFF, value))
    return refusal(text, "not a GPIO (a number, or a name like GPIO17)");
  if (value > kLastGpio) return refusal(text, "no GPIO above " + kLast);
  gpio = static_cast<int32_t>(value);
  return {};
}

std::string parse_gpio_list(const std::string& text, std::vector<int32_t>& gpios) {
  // On a refusal, gpios keeps whatever entries were read before the bad one.
  gpios.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // For the last entry comma is npos, so comma - start wraps to a huge count and substr takes
    // the rest of the text.
    const std::string item = text.substr(start, comma - start);
    // Catches "4,,6", a trailing "4," and an empty text.
    if (item.empty()) return refusal(text, "an empty entry in the list");
    // A dash after the first character separates a range; a leading one is no number.
    const size_t dash = item.find('-', 1);
    int32_t first = 0;
    int32_t last = 0;
    // With no dash, substr(0, npos) is the whole item; for "18-21" the dash is at 2 and first
    // becomes 18.
    if (std::string error = parse_gpio(item.substr(0, dash), first); !error.empty()) return error;
    last = first;
    if (dash != std::string::npos) {
      // "18-" ends here rather than being read as the single GPIO 18.
      if (dash + 1 == item.size()) return refusal(item, "a range needs its last GPIO");
      if (std::string error = parse_gpio(item.substr(dash + 1), last); !error.empty()) return error;
      // For "21-18" the message shows the range the right way up, "(18-21)".
      if (last < first)
        return refusal(item, "a range runs upwards (" + std::to_string(last) + "-" +
                                 std::to_string(first) + ")");
    }
    // "18-21" appends 18, 19, 20 and 21; entries keep their given order and duplicates stay, so
    // "4,4" gives two 4s.
    for (int32_t gpio = first; gpio <= last; ++gpio) gpios.push_back(gpio);
    if (comma == std::string::npos) return {};
    start = comma + 1;
  }
}

namespace {

// CLI11 takes an empty returned text as acceptance, and a non-empty one as the error it shows.
CLI::Validator gpio_check() {
  return CLI::Validator(
      [](const std::string& arg) {
        int32_t gpio = 0;
        return parse_gpio(arg, gpio);
      },
      "GPIO");
}

}  // namespace

CLI::Option* add_gpio(CLI::App* app, const std::string& name, int32_t& gpio,
                      const std::string& text) {
  return app
      ->add_option_function<std::string>(
          name, [&gpio](const std::string& arg) { parse_gpio(arg, gpio); }, text)
      ->check(gpio_check());
}

namespace {

CLI::Validator gpio_list_check() {
  return CLI::Validator(
      [](const std::string& arg) {
        std::vector<int32_t> gpios;
        return parse_gpio_list(arg, gpios);
      },
      "PINS");
}

}  // namespace

// The whole list must come in one command-line word, such as "4,6,18-21".
CLI::Option* add_gpio_list_word(CLI::App* app, const std::string& name, std::vector<int32_t>& gpios,
                                const std::string& text) {
  return app
      ->add_option_function<std::string>(
          name, [&gpios](const std::string& arg) { parse_gpio_list(arg, gpios); }, text)
      ->check(gpio_list_check());
}

CLI::Option* add_gpio_list(CLI::App* app, const std::string& name, std::vector<int32_t>& gpios,
                           const std::string& text) {
  return app
      ->add_option_function<std::vector<std::string>>(
          name,
          [&gpios](const std::vector<std::string>& words) {
            // Words are appended in order; parse_gpio_list clears `some` at each call, so nothing
            // from one word is counted twice.
            gpios.clear();
            std::vector<int32_t> some;
            for (const auto& word : words) {
              parse_gpio_list(word, some);
              gpios.insert(gpios.end(), some.begin(), some.end());
            }
          },
          text)
      ->check(gpio_list_check());
}

}  // namespace pinwork::cli
