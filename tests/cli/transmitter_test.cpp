// socket and morse: telegrams and Morse code on the simulated board's transmitter pin.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"
#include "stop.hpp"

using namespace pinwork;

namespace {

// Each test starts with no recorded pin edges and ends on a restarted pi2b board, so pin levels
// and edges from one command never carry into the next.
class CliTransmitter : public testing::Test {
 protected:
  void SetUp() override { sim::clear_edges(); }
  void TearDown() override { sim::restart("pi2b"); }
};

// Sums the recorded edge levels, and a rising edge has level 1, so the total is the number of
// pulses started on that pin.
int rising_edges(unsigned gpio) {
  int rising = 0;
  for (const auto& edge : sim::edges(gpio)) rising += edge.level;
  return rising;
}

TEST_F(CliTransmitter, SocketPlaysTheFamilysTelegramOnTheChosenPin) {
  // Each symbol but the closing sync has two pulses, the sync one.
  struct Case {
    std::vector<std::string> args;
    unsigned gpio;
    // Expected rising edges: two per symbol plus one for the sync, per telegram, times the
    // telegrams sent. For the ELRO case that is (12*2+1)*15 = 25*15 = 375.
    int pulses;
    std::string out;
  };
  // Without --pin the telegram goes out on GPIO27, the name rfm22b selects GPIO17 and header pin
  // 12 selects GPIO18. Family and action are matched in any case, and the printed line uses the
  // tool's own spelling of the family.
  const Case cases[] = {
      {{"socket", "elro", "10001-10000", "on"},
       27,
       (12 * 2 + 1) * 15,
       "ELRO socket 10001-10000 switched on through GPIO27\n"},
      {{"socket", "Nexa", "0101", "ON", "--pin", "rfm22b"},
       17,
       (6 * 2 + 1) * 10,
       "Nexa socket 0101 switched on through GPIO17\n"},
      {{"socket", "intertechno", "01 01", "off", "--pin", "12"},
       18,
       (5 * 2 + 1) * 10,
       "Intertechno socket 01 01 switched off through GPIO18\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    sim::clear_edges();
    auto result = run_cli(c.args);
    EXPECT_EQ(result.status, cli::kOk) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(rising_edges(c.gpio), c.pulses);
    // The pin must be left low after the last pulse.
    EXPECT_FALSE(sim::pin_level(c.gpio));
  }
}

TEST_F(CliTransmitter, SocketRefusalsFail) {
  // fs20 gets past the argument check (kFailed, not kUsage) and is refused by the library's
  // BB_SendCode, whose message reaches standard error while GPIO27 stays untouched.
  auto fs20 = run_cli({"socket", "fs20", "0101", "on"});
  EXPECT_EQ(fs20.status, cli::kFailed);
  EXPECT_EQ(fs20.out, "");
  EXPECT_NE(fs20.err.find("BB_SendCode: unknown switchtype: FS20"), std::string::npos) << fs20.err;
  EXPECT_EQ(rising_edges(27), 0);

  // Header pin 3 maps to GPIO2, which carries a bus signal, so the tool refuses it as a failure
  // and not as a usage error.
  auto bus_pin = run_cli({"socket", "elro", "0101010101", "on", "--pin", "3"});
  EXPECT_EQ(bus_pin.status, cli::kFailed);
  EXPECT_EQ(bus_pin.err, "pinwork socket: header pin 3 carries a bus signal (GPIO2)\n");
}

// Before the check, a board with its LED behind the firmware's expander keyed nothing,
// logged an error per element and still reported success.
TEST_F(CliTransmitter, LedPinRefusedWhereTheLedIsBehindTheExpander) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // On pi3b, the default morse pin and --pin led both resolve to the status LED, so both are
  // refused before any edge is recorded anywhere.
  const Case cases[] = {
      {{"--sim", "pi3b", "morse", "SOS"},
       "pinwork morse: this board's status LED is not on a GPIO of the SoC\n"},
      {{"--sim", "pi3b", "socket", "elro", "1000110000", "on", "--pin", "led"},
       "pinwork socket: this board's status LED is not on a GPIO of the SoC\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto result = run_cli(c.args);
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(sim::edges().empty());
  }
}

TEST_F(CliTransmitter, MorseKeysWordByWord) {
  // tx433n selects GPIO27. Each word gets its own Morse line and is keyed separately: E is one dot
  // and T one dash, two pulses and so four edges.
  auto result = run_cli({"morse", "e", "T", "--speed", "5", "--pin", "tx433n"});
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  EXPECT_EQ(result.out, "Morse: e \nE .\n\n\nMorse: T\nT -\n\n");
  EXPECT_EQ(sim::edges(27).size(), 4u);
  EXPECT_FALSE(sim::pin_level(27));
}

// A stop ends a long element or telegram at once rather than at its end, with the pin low.
void stop_after_first_edge(unsigned gpio) {
  while (sim::edges(gpio).empty()) wait_milliseconds(1);
  // Runs on a second thread once the pin's first edge is recorded, so the stop lands while the
  // first element is still being keyed.
  cli::request_stop();
}

TEST_F(CliTransmitter, MorseStopsWithinTheElementBeingKeyed) {
  std::thread stopper(stop_after_first_edge, 27);
  // At speed 1 a single element lasts long enough for the stop to land inside it. Only the first E
  // is printed, and exactly two edges (the rise and the fall at the stop) show that nothing
  // further was keyed.
  auto result = run_cli({"morse", "EEEEEEEEEE", "T", "--speed", "1", "--pin", "13"});
  stopper.join();
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.err, "pinwork morse: stopped before the text was keyed in full\n");
  EXPECT_EQ(result.out, "Morse: EEEEEEEEEE \nE .\n");
  EXPECT_EQ(sim::edges(27).size(), 2u);
  EXPECT_FALSE(sim::pin_level(27));
}

TEST_F(CliTransmitter, SocketStopsWithinTheTelegram) {
  std::thread stopper(stop_after_first_edge, 27);
  auto result = run_cli({"socket", "nexa", "0101010101", "on"});
  stopper.join();
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "pinwork socket: stopped before the telegram was sent in full\n");
  // One telegram alone has 12*2+1 = 25 pulses, so fewer than that shows the first telegram was
  // broken off.
  EXPECT_LT(rising_edges(27), 12 * 2 + 1);
  EXPECT_FALSE(sim::pin_level(27));
}

TEST_F(CliTransmitter, MalformedOrMissingArgumentsAreUsageErrors) {
  // Covers missing parts, an unknown family, a malformed code, the unknown action dim, pins 41 and
  // antenna, codes of a length their family refuses, a 100000-character code, Morse texts of 1001
  // characters or two 500-character words, empty text, speeds 6 and x, and pin 0.
  const std::vector<std::string> cases[] = {
      {"socket"},
      {"socket", "elro"},
      {"socket", "elro", "0101"},
      {"socket", "x10", "0101", "on"},
      {"socket", "elro", "a-b", "on"},
      {"socket", "elro", "0101", "dim"},
      {"socket", "elro", "0101010101", "on", "--pin", "41"},
      {"socket", "elro", "0101010101", "on", "--pin", "antenna"},
      {"socket", "elro", "101", "on"},
      {"socket", "sartano", "01010101010", "off"},
      {"socket", "intertechno", "010101010101", "on"},
      {"socket", "nexa", std::string(100000, '1'), "on"},
      {"morse", std::string(1001, 'E')},
      {"morse", std::string(500, 'E'), std::string(500, 'T')},
      {"morse"},
      {"morse", ""},
      {"morse", "SOS", "--speed", "6"},
      {"morse", "SOS", "--speed", "x"},
      {"morse", "SOS", "--pin", "0"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

}  // namespace
