// GPIOs on the command line: numbers, names, lists and ranges.
#include "gpio_list.hpp"

#include <gtest/gtest.h>

using namespace pinwork;

namespace {

TEST(CliGpioList, NumbersNamesListsAndRanges) {
  // Names match GPIO in any case, hex is accepted, and ranges are inclusive with either end given
  // as a number or a name.
  const std::pair<std::string, std::vector<int32_t>> cases[] = {
      {"17", {17}},
      {"GPIO17", {17}},
      {"gpio17", {17}},
      {"0x11", {17}},
      {"53", {53}},
      {"4,6", {4, 6}},
      {"18-21", {18, 19, 20, 21}},
      {"4,6,18-20", {4, 6, 18, 19, 20}},
      {"GPIO2-gpio3", {2, 3}},
      {"5-5", {5}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    std::vector<int32_t> gpios;
    // An empty result means success; gpios then holds the entries in list order with ranges
    // expanded.
    EXPECT_EQ(cli::parse_gpio_list(text, gpios), "");
    EXPECT_EQ(gpios, expected);
  }
}

TEST(CliGpioList, RefusalsNameTheEntry) {
  // A bad range end names only that end (60), while an empty entry quotes the whole text.
  const std::pair<std::string, std::string> cases[] = {
      {"54", "54: no GPIO above 53"},
      {"GPIO54", "GPIO54: no GPIO above 53"},
      {"GPIO", "GPIO: not a GPIO (a number, or a name like GPIO17)"},
      {"pin17", "pin17: not a GPIO (a number, or a name like GPIO17)"},
      {"-3", "-3: not a GPIO (a number, or a name like GPIO17)"},
      {"21-18", "21-18: a range runs upwards (18-21)"},
      {"18-", "18-: a range needs its last GPIO"},
      {"4,18-60", "60: no GPIO above 53"},
      {"", ": an empty entry in the list"},
      {"1,,2", "1,,2: an empty entry in the list"},
      {"1,", "1,: an empty entry in the list"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    std::vector<int32_t> gpios;
    EXPECT_EQ(cli::parse_gpio_list(text, gpios), error);
  }
  int32_t gpio = -1;
  // parse_gpio takes a single entry, so a list is refused as "not a GPIO".
  EXPECT_EQ(cli::parse_gpio("4,6", gpio), "4,6: not a GPIO (a number, or a name like GPIO17)");
}

}  // namespace
