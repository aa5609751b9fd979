/*
 * Checks the simulated board's on-off-keying transmitter by recording every GPIO edge.
 * SocketTelegrams sends switch telegrams and compares edge counts and pulse timings with the
 * waveform tables from pin_record. It also checks that the status LED goes low before the first
 * transmit edge and high after the last one. BitBangPatterns gives BB_BitBang its own symbol
 * tables and counts the edges and error lines. InitPin maps a board plus a module name or header
 * pin to a GPIO, and the remaining tests cover refusals, debug output and pins below one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

#include "devices/pin_record.hpp"

namespace pinwork {
namespace {

using testing_support::alternates_from_high;
using testing_support::expected_waits;
using testing_support::kElroWaves;
using testing_support::kIntertechnoWaves;
using testing_support::kNexaWaves;
using testing_support::PinEdge;
using testing_support::played_waits;
using testing_support::Waveforms;

constexpr unsigned kTxGpio = 27;  // header pin 13 on connector revision 2

class OokTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    // The LED has to be an output and on, so that the low-then-high blink around each send shows
    // up as two edges.
    led_ = rpi_status_led();
    gpio_set_OUTPUT(led_);
    LED_Status(true);
    // Picks the transmit GPIO from a module name; on this board it must be 27.
    BB_InitPin("TX433N");
    ASSERT_EQ(BB_GetPin(), static_cast<int32_t>(kTxGpio));
    // Set-up itself drives the LED, so the edges are cleared afterwards and each test sees only
    // what its own send produces.
    testing_support::clear_recorded_edges();
  }
  // Some tests raise the level to debug; warning is restored so later tests log as usual.
  void TearDown() override { LOG_SetLevel(Log_WARNING); }

  unsigned led_ = 0;
};

// One socket send: telegram is the expected symbol string ending in the sync symbol S, waves maps
// symbols to pulses, repeats is how often the telegram plays, and short_us is the base pulse
// length.
struct TelegramCase {
  const char* name;
  T_PowerSwitch family;
  const char* address;
  bool on;
  const char* telegram;
  const Waveforms* waves;
  size_t repeats;
  double short_us;
};

void PrintTo(const TelegramCase& c, std::ostream* os) { *os << c.name; }

class SocketTelegrams : public OokTest, public testing::WithParamInterface<TelegramCase> {};

TEST_P(SocketTelegrams, PlayedBetweenStatusLedLowAndHigh) {
  const TelegramCase& c = GetParam();
  BB_SendCode(c.family, c.address, "A", "socket", c.on);
  const std::vector<PinEdge> edges = testing_support::recorded_edges();
  const std::vector<PinEdge> tx = testing_support::edges_of(edges, kTxGpio);
  const std::string telegram = c.telegram;
  // Each symbol before the sync gives four edges and the sync gives two. For 100011000010S that is
  // 4 × 12 + 2 = 50 edges per round, or 750 over fifteen rounds.
  const size_t edges_per_round = 4 * (telegram.size() - 1) + 2;
  ASSERT_EQ(tx.size(), c.repeats * edges_per_round);
  EXPECT_TRUE(alternates_from_high(tx));
  // The measured waits, in units of short_us, must equal the waits the waveform table gives for
  // the telegram.
  EXPECT_EQ(played_waits(tx, c.repeats, c.short_us), expected_waits(telegram, *c.waves));
  const int led_low = testing_support::index_of(edges, led_, false);
  const int first_tx = testing_support::index_of(edges, kTxGpio, true);
  ASSERT_GE(led_low, 0);
  const int led_high = testing_support::index_of(edges, led_, true, static_cast<size_t>(led_low));
  int last_tx = -1;
  for (size_t i = 0; i < edges.size(); ++i)
    if (edges[i].gpio == kTxGpio) last_tx = static_cast<int>(i);
  // The LED falls before the first transmit rise and rises again after the last transmit edge, so
  // the whole telegram plays while the LED is low.
  EXPECT_LT(led_low, first_tx);
  EXPECT_GT(led_high, last_tx);
  // The transmitter is left low.
  EXPECT_FALSE(gpio_read_pin(kTxGpio));
}

// The address digits are kept, with '-' and blanks dropped, and the switch code and S are
// appended. Elro adds 10 for on or 01 for off; Nexa writes each 1 as X and adds X0 for on;
// Intertechno adds 0 for off.
INSTANTIATE_TEST_SUITE_P(
    Ook, SocketTelegrams,
    testing::Values(
        TelegramCase{"ElroOn", ELRO, "1000110000", true, "100011000010S", &kElroWaves, 15, 320},
        TelegramCase{"ElroOff", ELRO, "1000110000", false, "100011000001S", &kElroWaves, 15, 320},
        TelegramCase{"ElroWithSeparators", ELRO, "10001-10000", true, "100011000010S", &kElroWaves,
                     15, 320},
        TelegramCase{"SartanoBlanks", Sartano, "1 0 0 0 1 1 0 0 0 0", true, "100011000010S",
                     &kElroWaves, 15, 320},
        TelegramCase{"NexaOnesBecomeX", Nexa, "0101", true, "0X0XX0S", &kNexaWaves, 10, 340},
        TelegramCase{"IntertechnoOff", Intertechno, "0101", false, "01010S", &kIntertechnoWaves, 10,
                     320}),
    [](const testing::TestParamInfo<TelegramCase>& info) { return std::string(info.param.name); });

TEST_F(OokTest, DebugLineShowsAddressAsPassed) {
  LOG_SetLevel(LOG_DEBUG);
  testing::internal::CaptureStderr();
  // The debug line shows the address exactly as passed, separator included.
  BB_SendCode(ELRO, "10001-10000", "ELRO-A", "Switch A", true);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("DBG BB_SendCode on:TRUE TYP:ELRO ADR:10001-10000 DESC:Switch A\n"),
            std::string::npos)
      << log;
}

// FS20 is logged as unknown and nothing is keyed, yet the LED still goes low and back high.
TEST_F(OokTest, Fs20IsRefusedButStatusLedStillBlinks) {
  testing::internal::CaptureStderr();
  BB_SendCode(FS20, "0101", "A", "fs20", true);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERR BB_SendCode: unknown switchtype: FS20\n"), std::string::npos) << log;
  const std::vector<PinEdge> edges = testing_support::recorded_edges();
  EXPECT_TRUE(testing_support::edges_of(edges, kTxGpio).empty());
  const std::vector<PinEdge> led = testing_support::edges_of(edges, led_);
  ASSERT_EQ(led.size(), 2u);
  EXPECT_FALSE(led[0].level);
  EXPECT_TRUE(led[1].level);
}

// An address with no digits records no edge at all, not even the LED blink a refused FS20 send
// gets, and no BB_OOK_PIN line is logged.
TEST_F(OokTest, AddressWithoutDigitsDrivesNothing) {
  LOG_SetLevel(LOG_DEBUG);
  testing::internal::CaptureStderr();
  BB_SendCode(ELRO, "ab- c", "A", "none", true);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("BB_SendCode on:TRUE TYP:ELRO ADR:ab- c DESC:none"), std::string::npos);
  EXPECT_EQ(log.find("BB_OOK_PIN"), std::string::npos) << log;
  EXPECT_TRUE(testing_support::recorded_edges().empty());
}

// Table entries are symbol,play pairs split by ';'; in these rows each HpLp keys two edges. The
// edges field is the expected total over all repeats.
struct BitBangCase {
  const char* name;
  const char* telegram;
  const char* table;
  int32_t repeat;
  size_t edges;
  std::vector<std::string> errors;  // each expected this many times: once per repetition
};

void PrintTo(const BitBangCase& c, std::ostream* os) { *os << c.name; }

class BitBangPatterns : public OokTest, public testing::WithParamInterface<BitBangCase> {};

TEST_P(BitBangPatterns, EdgesAndErrorLines) {
  const BitBangCase& c = GetParam();
  testing::internal::CaptureStderr();
  BB_BitBang(c.telegram, c.table, 100, 300, 3000, c.repeat);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::vector<PinEdge> tx =
      testing_support::edges_of(testing_support::recorded_edges(), kTxGpio);
  EXPECT_EQ(tx.size(), c.edges);
  EXPECT_TRUE(alternates_from_high(tx));
  size_t lines = 0;
  for (const std::string& error : c.errors) {
    size_t found = 0;
    // Counts every occurrence of this line in the log.
    for (size_t at = log.find(error); at != std::string::npos; at = log.find(error, at + 1))
      ++found;
    // Each error appears once per repetition; a repeat below 0 is expected to log nothing, the
    // same as 0.
    EXPECT_EQ(found, static_cast<size_t>(std::max(c.repeat, 0))) << error << "\n" << log;
    lines += found;
  }
  // Every log line must be one of the expected errors, so blanks and other accepted input write
  // nothing.
  EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), '\n')), lines) << log;
}

// 0Z with two repeats gives 2 × 2 edges and two Z errors. Hq L p still keys H and L, 2 × 3 edges,
// with one q error per repeat. The trailing ,extra leaves 0 defined, and a second 0 definition
// replaces the first to give four edges. Repeat 0 and an empty table key nothing.
INSTANTIATE_TEST_SUITE_P(
    Ook, BitBangPatterns,
    testing::Values(BitBangCase{"UnknownTelegramSymbol",
                                "0Z",
                                "0,HpLp",
                                2,
                                4,
                                {"ERR BB_BitBang: wrong pattern: Z in 0Z\n"}},
                    BitBangCase{"LowerCaseSymbolsAreErrors",
                                "x s",
                                "X,HpLp;S,HpLp",
                                1,
                                0,
                                {"wrong pattern: x in x s\n", "wrong pattern: s in x s\n"}},
                    BitBangCase{
                        "UnknownSymbolDefinitionIgnored", "0X", "F,HpLp;0,HpLp,extra", 1, 2, {}},
                    BitBangCase{"LastDefinitionWins", "0", "0,HpLp;0,HpLpHpLp", 1, 4, {}},
                    BitBangCase{"UnknownPlayLetter",
                                "1",
                                "1,Hq L p",
                                3,
                                6,
                                {"ERR BB_BitBang: wrong pattern: q playstr Hq L p\n"}},
                    BitBangCase{"NoRepeat", "01", "0,HpLp;1,HpLp", 0, 0, {}},
                    BitBangCase{"EmptyTable", "01XS", "", 1, 0, {}}),
    [](const testing::TestParamInfo<BitBangCase>& info) { return std::string(info.param.name); });

struct InitPinCase {
  const char* name;
  const char* board;
  const char* text;
  int32_t gpio;
};

void PrintTo(const InitPinCase& c, std::ostream* os) { *os << c.name; }

class InitPin : public testing::TestWithParam<InitPinCase> {};

// The text may be a module name in any case, a header pin number, or either followed by a comma
// and more. Results of 0 or below are not configured, so FSEL is checked only above 0.
TEST_P(InitPin, SelectsGpio) {
  const InitPinCase& c = GetParam();
  ASSERT_TRUE(sim::restart(c.board));
  BB_InitPin(c.text);
  EXPECT_EQ(BB_GetPin(), c.gpio);
  if (c.gpio > 0) {
    // Function select 1 is an output.
    EXPECT_EQ(gpio_get_FSEL(c.gpio), 1) << "made an output";
  }
}

// The same module family gives 21 on a revision 1 board and 27 on later ones, and header pin 11
// gives GPIO 17. Ground, bus and out-of-range header pins and text that is not a number give the
// values below one listed here.
INSTANTIATE_TEST_SUITE_P(
    Ook, InitPin,
    testing::Values(
        InitPinCase{"Tx433nLowerCase", "pi2b", "tx433n", 27},
        InitPinCase{"Tlp434aOnRevision1", "pi1b-rev1", "TLP434A", 21},
        InitPinCase{"TwsBs", "pi1b", "tws-bs", 27}, InitPinCase{"Rfm22b", "pi2b", "rfm22b", 17},
        InitPinCase{"HeaderPinNumber", "pi2b", "11", 17},
        InitPinCase{"FirstFieldCounts", "pi2b", "13,extra", 27},
        InitPinCase{"GroundPin", "pi2b", "6", -96}, InitPinCase{"BusPin", "pi2b", "3", -2},
        InitPinCase{"BeyondConnector", "pi2b", "41", -100}, InitPinCase{"Zero", "pi2b", "0", 0},
        InitPinCase{"Nonsense", "pi2b", "nonsense", -1}),
    [](const testing::TestParamInfo<InitPinCase>& info) { return std::string(info.param.name); });

TEST(Ook, StartAssignsStatusLedWithoutConfiguringIt) {
  ASSERT_TRUE(sim::restart("pi2b"));
  // After a restart the transmit pin is the status LED, left as an input with function select 0.
  EXPECT_EQ(BB_GetPin(), static_cast<int32_t>(rpi_status_led()));
  EXPECT_EQ(gpio_get_FSEL(rpi_status_led()), 0);
}

TEST_F(OokTest, PinBelowOneOnlyLogs) {
  for (int32_t pin : {0, -1}) {
    BB_SetPin(pin);
    testing::internal::CaptureStderr();
    BB_OOK_PIN(true);
    BB_SendCode(Intertechno, "1", "A", "x", true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERR BB_OOK_PIN: unknown GPIO number " + std::to_string(pin) + "\n"),
              std::string::npos);
    // Edges are not cleared between the two pins, so this check covers both rounds.
    EXPECT_EQ(testing_support::edges_of(testing_support::recorded_edges(), kTxGpio).size(), 0u);
  }
}

}  // namespace
}  // namespace pinwork
