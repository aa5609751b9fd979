// Numbers and names on the command line.
#include "args.hpp"

#include <gtest/gtest.h>

using namespace pinwork;

// Decimal, 0x-prefixed and $-prefixed hex are accepted. Both bounds are inclusive, so 53 passes
// and 54 fails. Negatives pass only inside the range, and empty, fractional or trailing-junk text
// is refused.
TEST(CliArgs, NumbersUseTheLibrarySyntaxAndTheirRange) {
  struct Case {
    std::string text;
    int64_t lo, hi;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"17", 0, 53, true, 17},
      {"0x1F", 0, 53, true, 31},
      {"$1f", 0, 53, true, 31},
      {"53", 0, 53, true, 53},
      {"54", 0, 53, false, 0},
      {"-1", 0, 53, false, 0},
      {"-40", -90, 90, true, -40},
      {"", 0, 53, false, 0},
      {"1.5", 0, 53, false, 0},
      {"12abc", 0, 53, false, 0},
      {"4294967295", 0, 4294967295, true, 4294967295},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t value = 0;
    EXPECT_EQ(cli::parse_number(c.text, c.lo, c.hi, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// The returned checker gives an empty string for an accepted name and a message otherwise; a
// custom name needs all three colon-separated parts.
TEST(CliArgs, BoardNamesAreTheSimulatedOnes) {
  auto check = cli::board_name();
  for (std::string name : {"pi2b", "pi1b-rev1", "bcm2835", "custom:BCM2708:0010"})
    EXPECT_EQ(check(name), "") << name;
  EXPECT_NE(check("pi3"), "");
  EXPECT_NE(check("custom:BCM2708"), "");
}
