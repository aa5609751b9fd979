// spi xfer and rfm22b on the simulated board's SPI chip selects.
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

// Clears the recorded traffic on chip selects 0 and 1 before each test, and restarts the simulated
// pi2b board afterwards, so replies, device models and missing-file settings from one test never
// reach the next.
class CliSpi : public testing::Test {
 protected:
  void SetUp() override {
    sim::spi_clear(0);
    sim::spi_clear(1);
  }
  void TearDown() override { sim::restart("pi2b"); }
};

TEST_F(CliSpi, XferPrintsTheBytesReceivedWhileSending) {
  // Without a device model a chip select answers with what it was sent.
  auto echo = run_cli({"spi", "xfer", "--speed", "250000", "--mode", "2", "1", "0x02", "$FF"});
  EXPECT_EQ(echo.status, cli::kOk) << echo.err;
  EXPECT_EQ(echo.out, "01 02 FF\n");
  sim::SpiBusState cs0 = sim::spi_state(0);
  ASSERT_EQ(cs0.messages.size(), 1u);
  EXPECT_EQ(cs0.messages[0][0].sent, "\x01\x02\xFF");
  EXPECT_EQ(cs0.messages[0][0].speed_hz, 250000u);
  EXPECT_EQ(cs0.mode, 0) << "the device's own mode is not back on the bus";
  EXPECT_EQ(cs0.max_speed_hz, 1000000u);

  // With a reply queued, chip select 1 answers with it rather than echoing, so the printed bytes
  // differ from the sent ones.
  sim::spi_queue_reply(1, "\xA5\x5A");
  auto cs1 = run_cli({"spi", "xfer", "--cs", "1", "0x12", "0x34"});
  EXPECT_EQ(cs1.status, cli::kOk) << cs1.err;
  EXPECT_EQ(cs1.out, "A5 5A\n");
  ASSERT_EQ(sim::spi_state(1).messages.size(), 1u);
  EXPECT_EQ(sim::spi_state(1).messages[0][0].sent, "\x12\x34");
  // Chip select 0 still holds only its first message, so --cs 1 sent nothing there.
  EXPECT_EQ(sim::spi_state(0).messages.size(), 1u);

  // The radio check reads through the same device, which is back on chip select 0.
  sim::rfm22b_attach(0x06);
  auto radio = run_cli({"rfm22b"});
  EXPECT_EQ(radio.status, cli::kOk) << radio.err;
  EXPECT_EQ(radio.out, "Chip-Type: 0x06 SI443x_B1 (correct answer should be 0x06)\n");
  // Another version is shown, and the status says the check failed.
  sim::rfm22b_attach(0x26);
  radio = run_cli({"rfm22b"});
  EXPECT_EQ(radio.status, cli::kFailed);
  EXPECT_EQ(radio.out, "Chip-Type: 0x26 SI443x_B1 (correct answer should be 0x06)\n");
  EXPECT_EQ(radio.err, "pinwork rfm22b: no radio module answers with version 0x06\n");
}

TEST_F(CliSpi, XferOnAMissingBusFails) {
  sim::set_missing("/dev/spidev0.1", true);
  testing::internal::CaptureStderr();
  // Initialising bus 1 while its device file is missing writes to standard error; that text is
  // captured and dropped so only the command's own failure is checked.
  SPI_Bus_Init(1);
  testing::internal::GetCapturedStderr();
  auto result = run_cli({"spi", "xfer", "--cs", "1", "0"});
  EXPECT_EQ(result.status, cli::kFailed);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("SPI_transfer"), std::string::npos) << result.err;
}

TEST_F(CliSpi, MalformedOrMissingArgumentsAreUsageErrors) {
  std::vector<std::string> too_long{"spi", "xfer"};
  too_long.resize(2 + 65, "0");
  // 0x100 does not fit a byte, x is not a number, too_long holds 65 data bytes, --cs 2, --mode 4
  // and --speed 0 are out of range, and rfm22b takes no arguments.
  const std::vector<std::string> cases[] = {
      {"spi"},
      {"spi", "xfer"},
      {"spi", "xfer", "0x100"},
      {"spi", "xfer", "x"},
      too_long,
      {"spi", "xfer", "--cs", "2", "0"},
      {"spi", "xfer", "--mode", "4", "0"},
      {"spi", "xfer", "--speed", "0", "0"},
      {"rfm22b", "extra"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}

}  // namespace
