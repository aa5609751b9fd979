#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

#include "devices/pin_record.hpp"

namespace pinwork {
namespace {

using testing_support::keyed;
using testing_support::PinEdge;

constexpr unsigned kTxGpio = 17;
// Speed code 4: a late wake-up shorter than a unit cannot turn a dot into a dash.
constexpr double kUnitUs = 120000;

class MorseTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    BB_SetPin(kTxGpio);
    MORSE_Speed(4);
    testing_support::clear_recorded_edges();
  }

  std::string send(const std::string& text) {
    testing::internal::CaptureStdout();
    MORSE_Send(text);
    return testing::internal::GetCapturedStdout();
  }

  std::vector<PinEdge> tx_edges() {
    return testing_support::edges_of(testing_support::recorded_edges(), kTxGpio);
  }
};

TEST_F(MorseTest, SosLinesAndKeying) {
  EXPECT_EQ(send("SOS"), "Morse: SOS\nS ...\nO ---\nS ...\n\n");
  const std::vector<PinEdge> edges = tx_edges();
  ASSERT_EQ(edges.size(), 18u);
  EXPECT_EQ(keyed(edges, kUnitUs), ".g.g.G-g-g-G.g.g.");
  EXPECT_FALSE(edges.back().level);
}

TEST_F(MorseTest, BlankWritesEmptyLineAndSeparatesWords) {
  EXPECT_EQ(send("a b"), "Morse: a b\nA .-\n\nB -...\n\n");
  const std::vector<PinEdge> edges = tx_edges();
  ASSERT_EQ(edges.size(), 12u);
  // Character gap and word gap: ten units between A and B (one or the other alone would
  // be three or seven).
  EXPECT_GE(edges[4].time_ns - edges[3].time_ns, static_cast<int64_t>(9 * kUnitUs * 1000));
}

TEST_F(MorseTest, CharactersWithoutCodeAreEchoedButNotKeyed) {
  // '#' has no code; lower-case umlauts are not upper-cased; a lone lead byte is not UTF-8.
  EXPECT_EQ(send("#\xC3\xA4\xC3"), "Morse: #\xC3\xA4\xC3\n# \n\xC3\xA4 \n\xC3 \n\n");
  EXPECT_TRUE(tx_edges().empty());
}

TEST_F(MorseTest, Utf8CharactersReachTheirRows) {
  EXPECT_EQ(send("\xC3\x91\xC3\x9F"),
            "Morse: \xC3\x91\xC3\x9F\n\xC3\x91 --.--\n\xC3\x9F ...--..\n\n");
  EXPECT_EQ(keyed(tx_edges(), kUnitUs), "-g-g.g-g-G.g.g.g-g-g.g.");
}

TEST_F(MorseTest, PunctuationRows) { EXPECT_EQ(send("?$"), "Morse: ?$\n? ..--..\n$ ...-..-\n\n"); }

TEST_F(MorseTest, PinBelowOneOnlyLogs) {
  BB_SetPin(0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(send("E"), "Morse: E\nE .\n\n");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERR BB_OOK_PIN: unknown GPIO number 0\n"), std::string::npos) << log;
  EXPECT_TRUE(tx_edges().empty());
}

// Out-of-table speed codes fall back to the 120 ms unit (a dash of 360 ms); the
// nearest other units, 150 and 60 ms, would give 450 and 180 ms. A mark that starts late
// gives back a little of its length to keep the text on time.
TEST_F(MorseTest, UnknownSpeedCodesGiveDefaultUnit) {
  for (int32_t code : {0, 6, -1}) {
    MORSE_Speed(code);
    testing_support::clear_recorded_edges();
    send("T");
    const std::vector<PinEdge> edges = tx_edges();
    ASSERT_EQ(edges.size(), 2u) << code;
    const double dash_us = static_cast<double>(edges[1].time_ns - edges[0].time_ns) / 1000;
    EXPECT_GE(dash_us, 340000) << code;
    EXPECT_LT(dash_us, 450000) << code;
  }
}

}  // namespace
}  // namespace pinwork
