/*
 * Tests the PiFace routines on the simulated pi2b board with an expander attached on SPI bus 0.
 * The fixture restarts the simulator, attaches the expander and empties the SPI record, so each
 * test sees only its own frames. Tests then call pfio_ functions and check the frames sent, the
 * simulated expander registers, and the text logged or printed. The pure helpers pfio_button and
 * pfio_set_bit are checked against tables.
 */
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <vector>

namespace pinwork {
namespace {

// Register that the output calls write to; the tests read it back after each one.
constexpr uint8_t kGPIOA = 0x12;

// Every frame sent on device 1's chip select since the last clear, as hexadecimal.
std::vector<std::string> frames() {
  std::vector<std::string> result;
  for (const sim::SpiMessage& message : sim::spi_state(0).messages) {
    std::string bytes;
    for (const sim::SpiTransferRecord& transfer : message) bytes += transfer.sent;
    result.push_back(Bytes2Hex(bytes));
  }
  return result;
}

class PifaceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::piface_attach(4);
    sim::spi_clear(0);
  }
};

TEST_F(PifaceTest, InitFramesAndResultingConfiguration) {
  pfio_init(0);
  const std::vector<std::string> sent = frames();
  // Five setup writes, followed by eight pairs on the output register.
  ASSERT_EQ(sent.size(), 5u + 16u);
  const std::vector<std::string> setup(sent.begin(), sent.begin() + 5);
  EXPECT_EQ(setup, (std::vector<std::string>{"400A08", "401200", "400000", "4001FF", "400DFF"}));
  for (size_t pair = 0; pair < 8; ++pair) {
    // A read of 0x12 with FF as filler, then a write of 00 to it.
    EXPECT_EQ(sent[5 + 2 * pair], "4112FF");
    EXPECT_EQ(sent[6 + 2 * pair], "401200");
  }
  EXPECT_EQ(sim::piface_register(0, 0x0A), 0x08);
  EXPECT_EQ(sim::piface_register(0, 0x01), 0xFF);
  EXPECT_EQ(sim::piface_register(0, 0x0D), 0xFF);
  EXPECT_EQ(sim::piface_register(0, kGPIOA), 0x00);
}

TEST_F(PifaceTest, ReadUsesHardwareAddressAndThirdByte) {
  pfio_init(3);
  sim::piface_set_inputs(3, 0x05);
  sim::spi_clear(0);
  // The first byte carries the board address, 0x40 | (3 << 1) | 1 = 0x47 for a read of board 3.
  // The raw read gives 0xFA, the complement of the inputs 0x05, and pfio_read_input inverts it
  // back.
  EXPECT_EQ(pfio_spi_read(3, 0x13), 0xFA);
  EXPECT_EQ(frames(), std::vector<std::string>{"4713FF"});
  EXPECT_EQ(pfio_read_input(3), 0x05);
  pfio_init(2);
  EXPECT_EQ(pfio_read_input(2), 0x00) << "board 2 has nothing pressed";
}

TEST_F(PifaceTest, BoardAddressAboveThreeSendsNothing) {
  testing::internal::CaptureStderr();
  // Address 4 is logged and sends no frame, and the read returns 0. pfio_init is not needed for
  // this.
  EXPECT_EQ(pfio_spi_read(4, 0x13), 0);
  pfio_spi_write(4, kGPIOA, 0xFF);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERR pfio_spi_read: devadr 04 not valid\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERR pfio_spi_write: devadr 04 not valid\n"), std::string::npos) << log;
  EXPECT_TRUE(frames().empty());
}

TEST_F(PifaceTest, BitNumberingsOfOutputs) {
  pfio_init(0);
  pfio_OUTPUT(0, 1, true);  // counted from 1
  EXPECT_EQ(sim::piface_register(0, kGPIOA), 0x01);
  digital_write(0, 1, 1);  // counted from 0
  EXPECT_EQ(sim::piface_register(0, kGPIOA), 0x03);
  // Relay 2 is bit 1, so clearing it takes 0x03 back to 0x01.
  pfio_RELAY(0, 2, false);
  EXPECT_EQ(sim::piface_register(0, kGPIOA), 0x01);
  // Output 8 is bit 7, giving 0x80 | 0x01 = 0x81.
  pfio_OUTPUT(0, 8, true);
  EXPECT_TRUE(pfio_get_OUTPUT(0, 8));
  EXPECT_FALSE(pfio_get_OUTPUT(0, 2));
  EXPECT_EQ(pfio_read_output(0), 0x81);
  digital_write(0, 8, 1);  // beyond the port: an empty mask
  EXPECT_EQ(pfio_read_output(0), 0x81);
}

TEST_F(PifaceTest, OutOfRangeNumbersLeaveThePort) {
  pfio_init(0);
  pfio_write_output(0, 0x5A);
  sim::spi_clear(0);
  testing::internal::CaptureStderr();
  // Relays accept 1 and 2, and outputs accept 1 to 8. Each refused number is logged and sends no
  // frame, so the port keeps 0x5A.
  pfio_RELAY(0, 0, true);
  pfio_RELAY(0, 3, true);
  pfio_OUTPUT(0, 0, true);
  pfio_OUTPUT(0, 9, true);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* line :
       {"ERR pfio_RELAY: num 00 not valid\n", "ERR pfio_RELAY: num 03 not valid\n",
        "ERR pfio_OUTPUT: num 00 not valid\n", "ERR pfio_OUTPUT: num 09 not valid\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  EXPECT_TRUE(frames().empty());
  EXPECT_EQ(sim::piface_register(0, kGPIOA), 0x5A);
}

TEST_F(PifaceTest, InputsReadActiveHigh) {
  pfio_init(0);
  sim::piface_set_inputs(0, 0x04);  // S3 pressed
  EXPECT_TRUE(digital_read(0, 2));
  EXPECT_FALSE(digital_read(0, 3));
  EXPECT_TRUE(digital_read(0, 9)) << "an empty mask always matches";
  EXPECT_TRUE(pfio_get_INPUT(0, 3));
  EXPECT_FALSE(pfio_get_INPUT(0, 4));
  EXPECT_FALSE(pfio_get_INPUT(0, 0));
  // The pressed input is bit 2, counted from 1 as button 3.
  EXPECT_EQ(pfio_button(pfio_read_input(0)), 3);
}

TEST(Piface, ButtonAndSetBitTables) {
  // The button is the lowest set bit of the low four, counted from 1. 0x0A gives 2, and a byte
  // with none of them set, as 0x10 or 0x00, gives 1.
  const std::pair<uint8_t, uint8_t> buttons[] = {{0x04, 3}, {0x10, 1}, {0x00, 1},
                                                 {0x0A, 2}, {0x08, 4}, {0xFF, 1}};
  for (auto [input, button] : buttons) EXPECT_EQ(pfio_button(input), button) << int(input);
  struct SetBit {
    uint8_t byte, k;
    bool on;
    uint8_t result;
  };
  // k counts bits from 1; 0 and 9 fall outside the byte and leave it unchanged.
  const SetBit set_bits[] = {{0x00, 1, true, 0x01},
                             {0x00, 8, true, 0x80},
                             {0xFF, 3, false, 0xFB},
                             {0x55, 0, true, 0x55},
                             {0x55, 9, false, 0x55}};
  for (const SetBit& c : set_bits) EXPECT_EQ(pfio_set_bit(c.byte, c.k, c.on), c.result) << int(c.k);
}

TEST_F(PifaceTest, ShowRegs) {
  pfio_init(0);
  pfio_OUTPUT(0, 5, true);
  testing::internal::CaptureStdout();
  pfio_show_regs(0);
  // GPIOA shows 0x10 because output 5 is bit 4.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "IOCON  0x08\nGPIOA  0x10\nIODIRA 0x00\nIODIRB 0xFF\nGPPUB  0xFF\n");
}

TEST_F(PifaceTest, DigitalWriteTraces) {
  pfio_init(0);
  pfio_write_output(0, 0x01);
  // At debug level digital_write traces its mask and values. The level is set back afterwards so
  // later tests stay quiet.
  LOG_SetLevel(LOG_DEBUG);
  testing::internal::CaptureStderr();
  digital_write(0, 2, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  LOG_SetLevel(Log_WARNING);
  // Pin 2 gives mask 0x04, and 0x01 | 0x04 = 0x05.
  for (const char* line :
       {"DBG digital_write: pin number 02 value 01\n", "DBG pin bit mask:   0x04\n",
        "DBG old pin values: 0x01\n", "DBG new pin values: 0x05\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

}  // namespace
}  // namespace pinwork
