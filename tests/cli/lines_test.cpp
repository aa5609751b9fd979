// lines: the SoC's GPIO chip as the kernel reports it, on the simulated board.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

TEST(CliLines, ListsEveryLineWithWhatHoldsIt) {
  // A held line shows its holder and the edge, bias and debounce it was asked for.
  isr_t isr{};
  int_options_t options;
  options.edge = INT_EDGE_BOTH;
  options.bias = INT_BIAS_PULL_UP;
  options.debounce_us = 1500;
  options.via = INT_VIA_CHARDEV;
  // The service thread's own lines would land in the listing.
  set_thread_output(THREAD_OUTPUT_DROP);
  ASSERT_EQ(gpio_set_int_with(isr, 23, nullptr, options), 0);
  auto result = run_cli({"lines"});
  gpio_int_release(isr);
  set_thread_output(THREAD_OUTPUT_STDOUT);

  EXPECT_EQ(result.status, cli::kOk) << result.err;
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 55u) << result.out;
  EXPECT_EQ(lines[0], "gpiochip0 [pinctrl-bcm2835] 54 lines:");
  // Columns line up: names and holders padded to the widest, offsets right-aligned.
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(R"(  line  0: "ID_SDA" +unused +input  active-high edge=none +)"
                           R"(bias=as-is +debounce=0us)")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[24], std::regex(R"(  line 23: (".+"|unnamed) +"[^"]+" +)"
                                                     R"(input  active-high edge=both +)"
                                                     R"(bias=pull-up +debounce=1500us)")))
      << lines[24];
  const size_t debounce_column = lines[1].find(" debounce=");
  for (size_t i = 2; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].find(" debounce="), debounce_column) << lines[i];
}

TEST(CliLines, WithoutAChipDeviceFailsInOneLine) {
  sim::set_missing("/dev/gpiochip0", true);
  auto result = run_cli({"lines"});
  sim::set_missing("/dev/gpiochip0", false);
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.out, "");
  const auto errors = lines_of(result.err);
  ASSERT_EQ(errors.size(), 1u) << result.err;
  EXPECT_NE(errors[0].find(" ERR gpio_chip_read: no GPIO chip device of the SoC in /dev"),
            std::string::npos)
      << result.err;
}
