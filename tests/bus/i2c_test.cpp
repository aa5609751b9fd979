/*
 * Exercises the I2C transfer functions on a simulated Pi 2 bus, mostly against the device at 0x68.
 * Writes are checked as the frames the device received, with the register byte first and then the
 * data. Reads are checked as register contents, and every failure as its exact error lines taken
 * from standard error through logged(). The cases cover the 128-byte limit, register 0xFFFF,
 * devices that do not answer, a missing bus node, short transfers, the test-number argument,
 * closing descriptor 0, and the self-test's printout and dumps. Each test restarts the simulator,
 * so the board's bus entry starts closed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "bus/bus_log.hpp"

namespace pinwork {
namespace {

using testing_bus::Lines;
using testing_bus::logged;
using testing_bus::printed;

constexpr uint16_t kClock = 0x68;
constexpr int kBoardBus = 1;  // the Pi 2's I2C bus

class I2c : public ::testing::Test {
 protected:
  // A fresh board for each test keeps register contents, frames, open entries and the log level
  // from leaking between tests.
  void SetUp() override { ASSERT_TRUE(sim::restart("pi2b")); }

  // A caller-owned record on the board's bus, so its handle can be named in messages.
  static databuf_t record() {
    databuf_t data{};
    // A handle of -1 marks an entry with no open descriptor, so messages and i2c_close_entry can
    // tell it has nothing to close.
    data.hdl = -1;
    data.busnum = kBoardBus;
    return data;
  }
};

TEST_F(I2c, RegisterWriteIsOneFrameAndReadsBack) {
  EXPECT_EQ(i2c_string_write(kClock, 5, std::string("\x08\x12", 2), 0), 0);
  EXPECT_EQ(sim::i2c_registers(kBoardBus, kClock, 5, 2), std::string("\x08\x12", 2));
  EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), std::string("\x08\x12", 2));
  // A register write is one frame holding the register byte and the data (05 08 12). A read sends
  // only the register byte (05) before it reads.
  EXPECT_EQ(sim::i2c_frames(kBoardBus, kClock), (Lines{std::string("\x05\x08\x12", 3), "\x05"}));
}

// The length is a uint8_t, so 255 is the largest tried. For 200, the answer is clamped to the 128
// bytes starting at 0x10, and both the string read and the bus read log the overlong length.
TEST_F(I2c, ReadLengthsClampAt128) {
  const std::string pattern = [] {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
  }();
  sim::i2c_set_registers(kBoardBus, kClock, 0, pattern);
  struct Case {
    uint8_t length;
    size_t returned;
    bool too_long;
  };
  for (const Case& c : {Case{0, 0, false}, Case{128, 128, false}, Case{129, 128, true},
                        Case{200, 128, true}, Case{255, 128, true}}) {
    SCOPED_TRACE(c.length);
    std::string answer;
    // Only standard error is captured here, so the answer is taken through the lambda's reference.
    Lines log = logged([&] { answer = i2c_string_read(kClock, 0x10, c.length, 0); });
    EXPECT_EQ(answer, pattern.substr(0x10, c.returned));
    Lines expected;
    if (c.too_long)
      expected = {
          "ERR i2c_string_read Data Length to big: " + std::to_string(c.length) + " max cnt: 128",
          "ERR i2c_bus_read Length to big (Adr:0x68 Reg:0x10) got: " + std::to_string(c.length) +
              " max: 128"};
    EXPECT_EQ(log, expected);
  }
  // Every read wrote its register byte first, the empty one included.
  EXPECT_EQ(sim::i2c_frames(kBoardBus, kClock), Lines(5, "\x10"));
}

TEST_F(I2c, WriteLengthsOver128AreRefusedUntouched) {
  databuf_t data = record();
  Lines log = logged([&] {
    // Both refusals happen before the bus is touched: no frame is sent and the handle stays -1.
    // The record's lgt still ends up holding the refused 129.
    EXPECT_EQ(i2c_bus_write(kClock, 1, data, 129, 0), -1);
    EXPECT_EQ(i2c_string_write(kClock, 1, std::string(129, 'x'), 0), -1);
  });
  EXPECT_EQ(log, (Lines{"ERR i2c_bus_write Data Length to big: 129 max cnt: 128",
                        "ERR i2c_string_write Data Length to big: 129 max cnt: 128"}));
  EXPECT_EQ(data.lgt, 129u);
  EXPECT_EQ(data.hdl, -1);
  EXPECT_TRUE(sim::i2c_frames(kBoardBus, kClock).empty());

  std::fill(std::begin(data.buf), std::end(data.buf), 0xA5);
  // Exactly 128 bytes are accepted and go out as one 129-byte frame: register byte 0 followed by
  // the data.
  EXPECT_EQ(i2c_bus_write(kClock, 0, data, 128, 0), 0);
  EXPECT_EQ(sim::i2c_frames(kBoardBus, kClock),
            Lines{std::string(1, '\0') + std::string(128, '\xA5')});
}

TEST_F(I2c, NoRegisterSendsDataAloneAndShowsFFFF) {
  databuf_t data = record();
  data.buf[0] = 0x42;
  // Register 0xFFFF means no register byte at all. The frame is just the data byte 42, and the
  // record's reg keeps only the low byte, 0xFF.
  EXPECT_EQ(i2c_bus_write(kClock, 0xFFFF, data, 1, 0), 0);
  EXPECT_EQ(data.reg, 0xFF);
  // A read without a register sends no frame, so the single write frame is all that the device at
  // 0x68 saw.
  EXPECT_EQ(i2c_bus_read(kClock, 0xFFFF, data, 1, 0), 0);
  EXPECT_EQ(sim::i2c_frames(kBoardBus, kClock), Lines{"\x42"});

  Lines log = logged([&] { EXPECT_EQ(i2c_bus_read(0x50, 0xFFFF, data, 2, 0), -1); });
  EXPECT_EQ(log, Lines{"ERR i2c_bus_read Failed to read device (Adr:0x50 Reg:0xFFFF Result:-1) "
                       "Hdl: " +
                       std::to_string(data.hdl)});
  i2c_close_entry(data);
}

TEST_F(I2c, UnansweredDevice) {
  std::string answer;
  Lines log = logged([&] { answer = i2c_string_read(0x50, 5, 2, 0); });
  // The absent device fails at the register-byte write, so this read never reaches its data phase.
  EXPECT_EQ(log, Lines{"ERR i2c_bus_read Failed to write Register (Adr:0x50 Reg:0x05 Result:-1)"});
  EXPECT_EQ(printed([&] { i2c_show_answer(answer); }), "device is not responding\n");

  databuf_t data = record();
  log = logged([&] { EXPECT_EQ(i2c_bus_write(0x50, 5, data, 1, 0), -1); });
  EXPECT_EQ(log, Lines{"ERR i2c_bus_write Failed to write to device (Adr:0x50 Reg:0x05 "
                       "Result:-1) Hdl: " +
                       std::to_string(data.hdl)});
  // An address beyond 7 bits is refused by the select request itself.
  log = logged([&] { EXPECT_EQ(i2c_bus_read(0x80, 5, data, 1, 0), -1); });
  EXPECT_EQ(log, Lines{"ERR i2c_bus_read Failed to select device (Adr:0x80 Reg:0x05 Result:-1)"});
  i2c_close_entry(data);
}

TEST_F(I2c, MissingBusNode) {
  // The board entry is still closed, so its first use tries to open the node.
  sim::set_missing("/dev/i2c-1", true);
  // Each call logs the failed i2c_start and then its own failure; the read returns an empty string
  // and the write returns -1.
  Lines log = logged([&] { EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), ""); });
  EXPECT_EQ(log, (Lines{"ERR i2c_start (busnum: 0x01 Handle: -1)",
                        "ERR i2c_bus_read Failed to select device (Adr:0x68 Reg:0x05 Result:-1)"}));
  log = logged([&] { EXPECT_EQ(i2c_string_write(kClock, 5, "a", 0), -1); });
  EXPECT_EQ(log, (Lines{"ERR i2c_start (busnum: 0x01 Handle: -1)",
                        "ERR i2c_bus_write Failed to open device (Adr:0x68 Reg:0x05 Result:-1) "
                        "Hdl: -1"}));
  // The node coming back is found by the next transfer.
  sim::set_missing("/dev/i2c-1", false);
  // The entry stays closed after the failures, so this write opens the node again and succeeds.
  EXPECT_EQ(i2c_string_write(kClock, 5, "a", 0), 0);
}

TEST_F(I2c, ShortTransfers) {
  databuf_t data = record();
  sim::i2c_set_transfer_limit(kBoardBus, kClock, 1);
  // A limit of 1 lets one byte through. The read returns 1, and the write counts its register
  // byte, so it expects 3 (one register byte plus two data bytes).
  Lines log = logged([&] { EXPECT_EQ(i2c_bus_read(kClock, 5, data, 2, 0), 1); });
  const std::string hdl = std::to_string(data.hdl);
  EXPECT_EQ(log, Lines{"ERR i2c_bus_read Short read from device (Adr:0x68 Reg:0x05 Result:1) "
                       "Hdl: " +
                       hdl + " expected: 2 got: 1"});
  log = logged([&] { EXPECT_EQ(i2c_bus_write(kClock, 5, data, 2, 0), 1); });
  EXPECT_EQ(log, Lines{"ERR i2c_bus_write Short write to device (Adr:0x68 Reg:0x05 Result:1) "
                       "Hdl: " +
                       hdl + " expected: 3 got: 1"});
  // A driver that counts only the data bytes of a register write still completed it.
  sim::i2c_set_transfer_limit(kBoardBus, kClock, 2);
  // With a limit of 2 the write gets only its two data bytes across, yet it returns 0 and logs
  // nothing.
  log = logged([&] { EXPECT_EQ(i2c_bus_write(kClock, 5, data, 2, 0), 0); });
  EXPECT_TRUE(log.empty());
  // A short read through the string operation returns only the bytes that came, never
  // the stale tail of an earlier read.
  sim::i2c_set_registers(kBoardBus, kClock, 5, "ab");
  EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), "ab");
  sim::i2c_set_registers(kBoardBus, kClock, 5, "xy");
  sim::i2c_set_transfer_limit(kBoardBus, kClock, 1);
  // Only "x" arrives. The "y" left from the earlier read of "ab" must not fill the rest of the
  // answer.
  log = logged([&] { EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), "x"); });
  EXPECT_EQ(log.size(), 1u);
  i2c_close_entry(data);
}

TEST_F(I2c, TestNumberTouchesNoDeviceAndResetsTheEntry) {
  sim::i2c_set_registers(kBoardBus, kClock, 5, "zz");
  EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), "zz");
  // Test number 7 returns three zero bytes without a transfer, so the frame count stays at the one
  // from the first read.
  EXPECT_EQ(i2c_string_read(kClock, 5, 3, 7), std::string(3, '\0'));
  EXPECT_EQ(sim::i2c_frames(kBoardBus, kClock).size(), 1u);
  // The reset entry opens its bus again on the next real transfer.
  EXPECT_EQ(i2c_string_read(kClock, 5, 2, 0), "zz");
}

TEST_F(I2c, CloseEntryNeverClosesDescriptorZero) {
  databuf_t data = record();
  // Descriptor 0 is reset to -1 without being closed; fcntl confirms that standard input is still
  // open.
  data.hdl = 0;
  i2c_close_entry(data);
  EXPECT_EQ(data.hdl, -1);
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(I2c, SelfTestAndDumps) {
  std::string out;
  // The self-test prints two reads of register 5, before and after it writes 08 12, and leaves 07
  // 13 behind.
  Lines log = logged([&] { out = printed([] { i2c_test(); }); });
  EXPECT_EQ(out, "0000\n0812\n");
  EXPECT_EQ(sim::i2c_registers(kBoardBus, kClock, 5, 2), std::string("\x07\x13", 2));
  // The self-test lowers the threshold for its dump and must put it back to warning.
  EXPECT_EQ(LOG_GetLevel(), Log_WARNING);
  ASSERT_EQ(log.size(), 6u);
  // The struct address and handle differ from run to run, so only their prefixes and the fixed
  // size field are compared.
  EXPECT_EQ(log[0].rfind("DBG I2C Struct:    0x", 0), 0u);
  EXPECT_EQ(log[0].substr(log[0].size() - 20), " struct size: 0x0090");
  EXPECT_EQ(log[1].rfind("DBG  .hdl:           ", 0), 0u);
  EXPECT_EQ(Lines(log.begin() + 2, log.end()),
            (Lines{"DBG  .busnum:        1", "DBG  .lgt:           2", "DBG  .reg:         0x05",
                   "DBG  .buf:         0x07 13 "}));
}

TEST_F(I2c, DataDumpOnlyAtDebugThreshold) {
  databuf_t data = record();
  data.lgt = 2;
  data.buf[0] = 0xAB;
  data.buf[1] = 0x01;
  EXPECT_TRUE(logged([&] { i2c_show_data(data); }).empty());
  LOG_SetLevel(LOG_DEBUG);
  Lines log = logged([&] { i2c_show_data(data); });
  // Puts the threshold back before the assertion, so a failure cannot leave the debug level on for
  // later tests.
  LOG_SetLevel(Log_WARNING);
  EXPECT_EQ(log, Lines{"DBG AB 01 "});
}

}  // namespace
}  // namespace pinwork
