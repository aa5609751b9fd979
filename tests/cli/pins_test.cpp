// pin and header: the action words and their effect on the simulated board.
#include <gtest/gtest.h>

#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "pin_actions.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

class CliPins : public testing::Test {
 protected:
  void TearDown() override { sim::restart("pi2b"); }
};

TEST(CliPinActions, WordsParseInOrderOrNameWhatIsWrong) {
  using K = cli::PinAction::Kind;
  std::vector<cli::PinAction> actions;
  // An empty return means success, and the words are matched regardless of case.
  EXPECT_EQ(cli::parse_pin_actions({"OUT", "high", "pull", "down", "alt", "5", "read"}, actions),
            "");
  std::vector<K> kinds;
  for (const auto& action : actions) kinds.push_back(action.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Out, K::High, K::PullDown, K::Alt, K::Read}));
  // The alt action carries its number, here at index 3.
  EXPECT_EQ(actions[3].alt, 5);
  // An empty word list becomes a single Read, and actions is replaced rather than appended to, so
  // its size is 1.
  EXPECT_EQ(cli::parse_pin_actions({}, actions), "");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, K::Read);

  // Each refusal is matched as a substring of the returned message. alt 6 is past the highest
  // number, 5, and fly is an unknown word following a valid one.
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"pull"}, "pull needs up, down or off"},
      {{"pull", "sideways"}, "not sideways"},
      {{"alt"}, "alt needs a number"},
      {{"alt", "6"}, "not 6"},
      {{"high", "fly"}, "unknown pin action fly"},
  };
  for (const auto& [words, error] : errors) {
    SCOPED_TRACE(error);
    EXPECT_NE(cli::parse_pin_actions(words, actions).find(error), std::string::npos);
  }
}

TEST_F(CliPins, ActionsRunLeftToRightOnOnePin) {
  auto result = run_cli({"pin", "17", "out", "high", "read", "low", "read"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_EQ(result.out, "H\nL\n");
  // Function code 1 is output. The later low action leaves the pin at low.
  EXPECT_EQ(sim::pin_function(17), 1u);
  EXPECT_FALSE(sim::pin_level(17));

  // The pin number is also accepted in hex: 0x16 is GPIO 22. Pull code 2 is up.
  EXPECT_EQ(run_cli({"pin", "0x16", "in", "pull", "up"}).status, cli::kOk);
  EXPECT_EQ(sim::pin_function(22), 0u);
  EXPECT_EQ(sim::pin_pull(22), 2u);
  // ALT5 reads back as function code 2. GPIO17 and GPIO18 share GPFSEL1, so the write must change
  // only GPIO18's three bits.
  EXPECT_EQ(run_cli({"pin", "18", "alt", "5"}).status, cli::kOk);
  EXPECT_EQ(sim::pin_function(18), 2u);
  EXPECT_EQ(sim::pin_function(17), 1u) << "a neighbour in the same GPFSEL word changed";
}

TEST_F(CliPins, HeaderPinsFollowTheBoardsConnector) {
  // The same header pin maps by board revision: pin 13 is GPIO27 on pi2b and GPIO21 on pi1b-rev1.
  EXPECT_EQ(run_cli({"header", "13", "out", "high"}).status, cli::kOk);
  EXPECT_TRUE(sim::pin_level(27));  // revision 2: pin 13 is GPIO 27
  sim::restart("pi1b-rev1");
  EXPECT_EQ(run_cli({"header", "13", "out", "high"}).status, cli::kOk);
  EXPECT_TRUE(sim::pin_level(21));
}

TEST_F(CliPins, PinsWithoutAPlainGpioFail) {
  const std::pair<std::string, std::string> cases[] = {
      {"2", "header pin 2 is 5V"},
      {"3", "header pin 3 carries a bus signal (GPIO2)"},
      {"9", "header pin 9 is ground"},
      {"30", "header pin 30 is not on this board's 26-pin connector"},
  };
  // The 26-pin pi1b refuses 5V, a bus signal, ground and pins past its connector. Each is a
  // failure, not a usage error, with one line naming the reason.
  sim::restart("pi1b");
  for (const auto& [pin, message] : cases) {
    SCOPED_TRACE(pin);
    auto result = run_cli({"header", pin, "out", "high"});
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(result.err, "pinwork header: " + message + "\n");
  }
}

TEST_F(CliPins, MalformedOrMissingArgumentsAreUsageErrors) {
  // The cases are: no pin, GPIO 54, a negative number, a non-number, an unknown action, alt
  // without a number, no header pin, and header pins 0 and 41.
  const std::vector<std::string> cases[] = {
      {"pin"},      {"pin", "54"},        {"pin", "-1"},
      {"pin", "x"}, {"pin", "17", "fly"}, {"pin", "17", "alt"},
      {"header"},   {"header", "0"},      {"header", "41"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

TEST_F(CliPins, UnmappedRegistersFailWithTheLibrarysLine) {
  // The mapping failure is set before the restart so that the restart's mapping fails, and it is
  // cleared afterwards so later tests map normally.
  sim::fail_mapping(sim::Area::gpio, true);
  sim::restart("pi2b");
  auto result = run_cli({"pin", "17", "read"});
  sim::fail_mapping(sim::Area::gpio, false);
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.out, "");
  // The library's own error line is passed on to stderr.
  EXPECT_NE(result.err.find("valid_gpio_regidx: not initialized"), std::string::npos);
}

}  // namespace
