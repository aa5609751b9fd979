/*
 * Drives the SPI layer against a simulated pi2b: register reads and writes, raw transfers, burst
 * reads and writes, refused settings, missing or failing bus nodes, out-of-range device numbers
 * and debug dumps. Each test queues the bytes the simulated bus will clock back with
 * spi_queue_reply, calls the library, then compares what sent_frames rebuilds from the simulator's
 * record with the expected bytes. It also checks what the device buffer hands out. The fixture
 * restarts the board and clears bus 0's record before every test, so message indexes count from
 * that test's first call. Device kDev's traffic shows up on chip select 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "bus/bus_log.hpp"

namespace pinwork {
namespace {

using testing_bus::Lines;
using testing_bus::logged;

// The device number used throughout; DeviceNumbersOutsideTheTable shows that 0 and 2 are refused.
constexpr uint8_t kDev = 1;

// Builds a string from byte values, so bytes above 0x7F and zero bytes can be written as numbers;
// bytes({0x00, 0x06}) has size 2, where a literal would stop at the zero.
std::string bytes(std::initializer_list<uint8_t> values) {
  return std::string(values.begin(), values.end());
}

// The bytes each transfer of each message sent, message by message.
std::vector<Lines> sent_frames(int chip_select) {
  std::vector<Lines> frames;
  // spi_state is read again on every call, so calling sent_frames twice shows messages added in
  // between, which the burst read test relies on.
  for (const auto& message : sim::spi_state(chip_select).messages) {
    Lines transfers;
    for (const auto& transfer : message) transfers.push_back(transfer.sent);
    frames.push_back(transfers);
  }
  return frames;
}

class Spi : public ::testing::Test {
 protected:
  // Restarting runs the start-up that sets the bus mode and speed; spi_clear(0) then empties the
  // message record so sent_frames(0) starts empty.
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::spi_clear(0);
  }
};

TEST_F(Spi, StartAppliesDeviceOneToBusZero) {
  // Restarts again after SetUp's spi_clear, so the counters checked below hold only what start-up
  // requested.
  ASSERT_TRUE(sim::restart("pi2b"));
  sim::SpiBusState bus0 = sim::spi_state(0);
  EXPECT_EQ(bus0.mode, 0);
  EXPECT_EQ(bus0.max_speed_hz, 1000000u);
  EXPECT_EQ(bus0.mode_requests, 1u);
  EXPECT_EQ(bus0.speed_requests, 1u);
  // No device belongs to bus 1, so nothing was set on it.
  EXPECT_EQ(sim::spi_state(1).mode_requests, 0u);
}

TEST_F(Spi, RegisterWritesSendAddressWithWriteBit) {
  // Address 0x10 goes out with bit 7 set (0x10 | 0x80 = 0x90), followed by only the low data byte
  // 0x34 of 0x1234; likewise 0x05 and 0x01AB give 0x85 0xAB, and the register write returns the 2
  // bytes sent.
  SPI_write(kDev, 0x10, 0x1234);
  EXPECT_EQ(spi_reg_write(kDev, 0x05, 0x01AB), 2);
  EXPECT_EQ(sent_frames(0), (std::vector<Lines>{{bytes({0x90, 0x34})}, {bytes({0x85, 0xAB})}}));
  // The first transfer carries the device's settings: 1 MHz, a 5 microsecond delay and 8 bits per
  // word.
  const sim::SpiTransferRecord transfer = sim::spi_state(0).messages[0][0];
  EXPECT_EQ(transfer.speed_hz, 1000000u);
  EXPECT_EQ(transfer.delay_usecs, 5);
  EXPECT_EQ(transfer.bits_per_word, 8);
  // The raw transfer leaves the bus settings alone; the register write applies them.
  EXPECT_EQ(sim::spi_state(0).mode_requests, 1u);
}

TEST_F(Spi, RegisterReadsUseTheReceivedByte) {
  // A register read sends the address twice, as two one-byte transfers; the result is the byte
  // clocked back by the second one (0x06), not by the first (0x00).
  sim::spi_queue_reply(0, bytes({0x00, 0x06}));
  EXPECT_EQ(spi_reg_read(kDev, 0x07), 0x06);
  EXPECT_EQ(sent_frames(0), (std::vector<Lines>{{"\x07", "\x07"}}));

  sim::spi_queue_reply(0, bytes({0x5A}));
  // SPI_read sends only the low byte 0x02 of register 0x0102 in one transfer and returns the first
  // byte clocked back.
  EXPECT_EQ(SPI_read(kDev, 0x0102), 0x5A);
  EXPECT_EQ(sent_frames(0).back(), Lines{"\x02"});
}

TEST_F(Spi, RawTransferLengths) {
  int result = 0;
  // A 65-byte request is cut to 64 bytes: one error line, 64 returned, and only the first 64 bytes
  // sent.
  Lines log = logged([&] { result = spi_transfer(kDev, std::string(65, 'a')); });
  EXPECT_EQ(log, Lines{"ERR spi_transfer: transfer length to long"});
  EXPECT_EQ(result, 64);
  EXPECT_EQ(sent_frames(0).back(), Lines{std::string(64, 'a')});

  // An empty transfer still goes out as a message holding one empty transfer, with no log line and
  // a result of 0.
  log = logged([&] { result = spi_transfer(kDev, ""); });
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sent_frames(0).back(), Lines{""});
}

TEST_F(Spi, TransferLeavesTheReceivedBytesInTheBuffer) {
  sim::spi_queue_reply(0, bytes({0xA1, 0xB2, 0xC3}));
  EXPECT_EQ(spi_transfer(kDev, "abc"), 3);
  EXPECT_EQ(spi_buf_bytes(kDev, 3), bytes({0xA1, 0xB2, 0xC3}));
  // Asking for more than the buffer holds yields 64 bytes, the buffer's size.
  EXPECT_EQ(spi_buf_bytes(kDev, 1000).size(), 64u);
}

TEST_F(Spi, BurstReadHandsOutItsBytesThenFF) {
  // 0xEE comes back while the address byte goes out and is dropped; the four following bytes are
  // buffered and handed out in order.
  sim::spi_queue_reply(0, bytes({0xEE, 0x11, 0x22, 0x33, 0x44}));
  SPI_StartBurst(kDev, 0x10, false, 4);
  ASSERT_EQ(sent_frames(0).size(), 1u);
  EXPECT_EQ(sent_frames(0)[0][0], "\x10");
  // The read is one message of two transfers: the address 0x10 without the write bit, then 4 bytes
  // to clock the reply in.
  EXPECT_EQ(sent_frames(0)[0][1].size(), 4u);
  EXPECT_EQ(spi_buf_next_byte(kDev), 0x11);
  EXPECT_EQ(spi_buf_next_byte(kDev), 0x22);
  // Bytes still buffered: a further burst read transfers nothing and keeps them.
  SPI_BurstReadBuffer(kDev, 0x10, 4);
  EXPECT_EQ(sent_frames(0).size(), 1u);
  EXPECT_EQ(spi_buf_next_byte(kDev), 0x33);
  EXPECT_EQ(spi_buf_next_byte(kDev), 0x44);
  // Once the buffered bytes are used up, each further byte is 0xFF.
  EXPECT_EQ(spi_buf_next_byte(kDev), 0xFF);
  EXPECT_EQ(spi_buf_next_byte(kDev), 0xFF);
  // Once consumed, the next burst read runs again.
  SPI_BurstReadBuffer(kDev, 0x10, 100);
  EXPECT_EQ(sent_frames(0).size(), 2u);
  // A count of 100 is cut to 64 bytes.
  EXPECT_EQ(sent_frames(0)[1][1].size(), 64u);
}

TEST_F(Spi, BurstWrites) {
  struct Case {
    uint16_t reg;
    int32_t count;
    size_t sent;
    bool packet_length;
  };
  // Each case lists the register, the requested count, the bytes expected in the first transfer
  // (address plus count, at most 65) and whether a second message follows. That second message is
  // 0xBE then the count, and appears for registers 0x7F and 0xFF only. A count of 0 sends nothing
  // at all.
  for (const Case& c :
       {Case{0x7F, 10, 11, true}, Case{0xFF, 10, 11, true}, Case{0x20, 10, 11, false},
        Case{0x20, 64, 65, false}, Case{0x20, 100, 65, false}, Case{0x20, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "reg " << c.reg << " count " << c.count);
    // Cleared per case so frames[0] is this case's burst.
    sim::spi_clear(0);
    SPI_StartBurst(kDev, c.reg, true, c.count);
    std::vector<Lines> frames = sent_frames(0);
    if (c.sent == 0) {
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(frames.size(), c.packet_length ? 2u : 1u);
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_EQ(frames[0][0].size(), c.sent);
    // The first byte is the register with bit 7 set, cut to 8 bits: 0x7F and 0xFF both give 0xFF,
    // and 0x20 gives 0xA0.
    EXPECT_EQ(static_cast<uint8_t>(frames[0][0][0]), (c.reg | 0x80) & 0xFF);
    if (c.packet_length) {
      EXPECT_EQ(frames[1], Lines{bytes({0xBE, static_cast<uint8_t>(c.count)})});
    }
    // After a write burst, spi_buf_next_byte has nothing to hand out.
    EXPECT_EQ(spi_buf_next_byte(kDev), 0xFF);
  }
}

// The address byte and 64 data bytes clock 65 bytes back; the buffer holds 64 of them.
TEST_F(Spi, FullBurstWriteKeepsTheReplyInsideTheBuffer) {
  std::string reply;
  // Distinct values 0xC0 to 0xFF fill the first 64 positions, so any shift shows up in the
  // comparison below.
  for (int i = 0; i < 65; ++i) reply.push_back(static_cast<char>(0xC0 + i));
  sim::spi_queue_reply(0, reply);
  SPI_StartBurst(kDev, 0x20, true, 64);
  // Address and data share one transfer, so the buffer starts with the byte clocked back during
  // the address byte. A burst read instead drops that byte.
  EXPECT_EQ(spi_buf_bytes(kDev, 64), reply.substr(0, 64));
  EXPECT_EQ(spi_buf_next_byte(kDev), 0xFF);
}

TEST_F(Spi, RefusedSettingsAndTransfersAreLogged) {
  // The settings are edited in place through the returned pointer; the next call uses them.
  SPI_Device_Info_t& dev = *spi_dev_settings(kDev);
  dev.spi_mode = 0xFF;
  dev.spi_speed = 0;
  // A mode of 0xFF and a speed of 0 make two of SetMode's ioctl calls fail, each reported with its
  // call number, request code and device.
  const Lines settings = logged([] { SPI_SetMode(kDev); });
  // Mode and speed are restored first, so only the 16-bit word size makes the burst's ioctl fail.
  dev.spi_mode = 0;
  dev.spi_speed = 1000000;
  dev.spi_bpw = 16;  // the controller moves bytes only
  const Lines burst = logged([] { SPI_StartBurst(kDev, 0x20, true, 4); });
  dev.spi_bpw = 8;
  EXPECT_EQ(settings, (Lines{"ERR SPI_SetMode fpioctl #1 Mode: 0x40016B01 devnum: 0x01 err:-1",
                             "ERR SPI_SetMode fpioctl #4 Mode: 0x40046B04 devnum: 0x01 err:-1"}));
  EXPECT_EQ(burst, Lines{"ERR SPI_BurstWriteBuffer fpioctl result: -1"});
}

TEST_F(Spi, BusWithoutNodeIsNotEnabledAndOtherFailuresAreErrors) {
  // A board whose SPI is switched off has no node: said below the default threshold.
  sim::set_missing("/dev/spidev0.0", true);
  // A missing node is reported only at info level, so nothing is logged at the default threshold.
  EXPECT_EQ(logged([] { SPI_Bus_Init(0); }), Lines{});
  LOG_SetLevel(LOG_INFO);
  EXPECT_EQ(logged([] { SPI_Bus_Init(0); }),
            Lines{"INF SPI bus 0 not enabled (no /dev/spidev0.0)"});
  LOG_RestoreLevel();
  sim::set_missing("/dev/spidev0.0", false);
  // Any other open error, such as EACCES or ENXIO, is logged as an error at the default level.
  for (int error : {EACCES, ENXIO}) {
    sim::set_open_error("/dev/spidev0.0", error);
    EXPECT_EQ(logged([] { SPI_Bus_Init(0); }),
              Lines{"ERR SPI_Bus_Init fpopen path: /dev/spidev0.0 busnum: 0"});
  }
  sim::set_open_error("/dev/spidev0.0", 0);
}

TEST_F(Spi, BusThatFailedToOpen) {
  sim::set_open_error("/dev/spidev0.0", EACCES);
  Lines log = logged([] { SPI_Bus_Init(0); });
  EXPECT_EQ(log, Lines{"ERR SPI_Bus_Init fpopen path: /dev/spidev0.0 busnum: 0"});
  // With the bus unopened, register reads return 0xFF, writes return a negative value and bursts
  // do nothing, all without a log line.
  log = logged([] {
    EXPECT_EQ(spi_reg_read(kDev, 2), 0xFF);
    EXPECT_LT(spi_reg_write(kDev, 2, 3), 0);
    SPI_StartBurst(kDev, 0x10, false, 4);
  });
  EXPECT_TRUE(log.empty());
  log = logged([] { EXPECT_EQ(spi_transfer(kDev, bytes({1, 2})), -1); });
  // The raw transfer alone logs, showing descriptor -1 and the bytes it would have sent in hex (1,
  // 2 gives 0102).
  EXPECT_EQ(log, Lines{"ERR SPI_transfer -1 devnum: 1 spi_busnum: 0 spi_fd: -1 cmdseq: 0102"});
  EXPECT_TRUE(sim::spi_state(0).messages.empty());

  sim::set_open_error("/dev/spidev0.0", 0);
  // Once the injected error is cleared, opening the bus again makes transfers work.
  SPI_Bus_Init(0);
  EXPECT_EQ(spi_transfer(kDev, "x"), 1);
}

TEST_F(Spi, ClosedBusNeverReachesDescriptorZero) {
  SPI_Bus_Close(0);
  Lines log = logged([] { SPI_write(kDev, 0x10, 0x34); });
  // After the close the descriptor is -1, so the write fails: the transfer logs the bytes 0x90
  // 0x34 and SPI_write adds its own line.
  EXPECT_EQ(log, (Lines{"ERR SPI_transfer -1 devnum: 1 spi_busnum: 0 spi_fd: -1 cmdseq: 9034",
                        "ERR SPI_write Reg: 0x0010 Data: 0x0034 result -1"}));
  // The path was forgotten and is rebuilt when the bus is opened again.
  SPI_Bus_Init(0);
  EXPECT_EQ(spi_transfer(kDev, "x"), 1);
}

TEST_F(Spi, DeviceNumbersOutsideTheTable) {
  // For device numbers 0 and 2, only spi_transfer and spi_reg_read log; the rest return 0xFF, an
  // empty string or nullptr, or do nothing, silently. Nothing reaches bus 0.
  Lines log = logged([] {
    EXPECT_EQ(spi_transfer(2, "x"), -1);
    EXPECT_EQ(spi_reg_read(0, 1), 0xFF);
    EXPECT_EQ(spi_buf_next_byte(2), 0xFF);
    EXPECT_EQ(spi_buf_bytes(2, 4), "");
    EXPECT_EQ(spi_dev_settings(0), nullptr);
    SPI_StartBurst(0, 0x7F, true, 4);
  });
  EXPECT_EQ(log,
            (Lines{"ERR spi_transfer: no such devnum: 2", "ERR spi_reg_read: no such devnum: 0"}));
  EXPECT_TRUE(sim::spi_state(0).messages.empty());
}

TEST_F(Spi, Dumps) {
  LOG_SetLevel(LOG_DEBUG);
  spi_databuf_t data{};
  data.reg = 0x7F;
  // The literal is split so that the escape \x01 cannot take in the C that follows; as one
  // literal, "\x01C" would be a single escape.
  std::memcpy(data.buf,
              "AB\x01"
              "C",
              4);
  data.posidx = 0;
  data.endidx = 3;
  Lines filled = logged([&] { SPI_Show_Buffer(data); });
  // posidx past endidx, and negative indexes below, both print the buffer as <empty>.
  data.posidx = 1;
  data.endidx = 0;
  Lines empty = logged([&] { SPI_Show_Buffer(data); });
  data.posidx = -5;
  data.endidx = -2;
  Lines negative = logged([&] { SPI_Show_Buffer(data); });
  Lines dev = logged([] { SPI_Dev_Init(kDev); });
  LOG_SetLevel(Log_WARNING);

  ASSERT_EQ(filled.size(), 5u);
  // Only the end of the header line, which holds the struct size, is compared.
  EXPECT_EQ(filled[0].substr(filled[0].size() - 20), " struct size: 0x004C");
  EXPECT_EQ(Lines(filled.begin() + 1, filled.end()),
            (Lines{"DBG  .reg:         0x007F", "DBG  .buf[0.. 3]:  0x41 42 01 43 ... AB^AC",
                   "DBG  .posidx:        0", "DBG  .endidx:        3"}));
  ASSERT_EQ(empty.size(), 5u);
  EXPECT_EQ(empty[2], "DBG  .buf:           <empty>");
  ASSERT_EQ(negative.size(), 5u);
  EXPECT_EQ(negative[2], "DBG  .buf:           <empty>");
  // The device dump has a title line, a header line and nine field lines.
  ASSERT_EQ(dev.size(), 11u);
  EXPECT_EQ(dev[0], "DBG SPI_Dev_Init devnum: 1");
  EXPECT_EQ(dev[1].substr(dev[1].size() - 26), " struct size: 0x0060 idx:1");
  EXPECT_EQ(Lines(dev.begin() + 2, dev.end()),
            (Lines{"DBG  .spi_busnum:    1", "DBG  .spi_bpw:       8", "DBG  .spi_delay:     5",
                   "DBG  .spi_speed:     1000000 0x000F4240", "DBG  .spi_LSB_FIRST: 0",
                   "DBG  .spi_mode:      0", "DBG  .spi_IOC_mode:0x80016B01",
                   "DBG  .dev_gpio_en:   0", "DBG  .dev_gpio_ook:  0"}));
}

}  // namespace
}  // namespace pinwork
