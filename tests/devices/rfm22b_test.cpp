/*
 * Checks how RFM22B version bytes are named. It also checks that RFM22B_ShowChipType reads the
 * version over the simulated SPI bus and prints it, both with a chip attached and with the bus
 * closed.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

namespace pinwork {
namespace {

TEST(Rfm22b, VersionTexts) {
  // 0x06 and 0x26 both read as SI443x_B1; the other unlisted values here give RFM_UNKNOWN.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x06, "0x06 SI443x_B1"},   {0x26, "0x26 SI443x_B1"},   {0x01, "0x01 SIxxx_X4"},
      {0x02, "0x02 SI4432_V2"},   {0x03, "0x03 SIxxx_A0"},    {0x04, "0x04 SI4431_A0"},
      {0x05, "0x05 SI443x_B0"},   {0x00, "0x00 RFM_UNKNOWN"}, {0x07, "0x07 RFM_UNKNOWN"},
      {0x1F, "0x1F RFM_UNKNOWN"}, {0xFF, "0xFF RFM_UNKNOWN"}};
  for (auto [version, text] : cases) EXPECT_EQ(RFM22B_VersionText(version), text);
}

TEST(Rfm22b, ShowChipTypeReadsVersionRegister) {
  ASSERT_TRUE(sim::restart("pi2b"));
  sim::rfm22b_attach(0x26);
  sim::spi_clear(0);
  testing::internal::CaptureStdout();
  RFM22B_ShowChipType();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Chip-Type: 0x26 SI443x_B1 (correct answer should be 0x06)\n");
  const sim::SpiBusState state = sim::spi_state(0);
  ASSERT_EQ(state.messages.size(), 1u);
  // The printed type comes from a single SPI message whose first byte sent is 0x01.
  EXPECT_EQ(state.messages[0].front().sent.substr(0, 1), std::string(1, '\x01'));
}

TEST(Rfm22b, ClosedBusShowsUnknown) {
  ASSERT_TRUE(sim::restart("pi2b"));
  sim::rfm22b_attach(0x06);
  SPI_Bus_Close(0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  RFM22B_ShowChipType();
  // The bus error text on stderr is discarded; a closed bus reads as 0xFF.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Chip-Type: 0xFF RFM_UNKNOWN (correct answer should be 0x06)\n");
}

}  // namespace
}  // namespace pinwork
