// I2C and the pseudo-terminal link on the board's own kernel: on the emulated boards the
// I2C controllers are not modelled, so every transfer fails after the driver's timeout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "bus/bus_log.hpp"
#include "target.hpp"

namespace pinwork::hardware {
namespace {

using testing_bus::Lines;
using testing_bus::logged;
using testing_bus::printed;

using HardwareBus = OnBoard;

TEST_F(HardwareBus, I2cDeviceThatDoesNotAnswerIsReported) {
  std::string answer;
  // The read stops at the register write: the log holds exactly one error line, with result -1.
  Lines log = logged([&] { answer = i2c_string_read(0x50, 5, 2, 0); });
  EXPECT_EQ(log, Lines{"ERR i2c_bus_read Failed to write Register (Adr:0x50 Reg:0x05 Result:-1)"});
  // What the failed read left in answer must print as the not-responding message.
  EXPECT_EQ(printed([&] { i2c_show_answer(answer); }), "device is not responding\n");
  i2c_close();
}

TEST_F(HardwareBus, PtyLinkCarriesLinesBothWays) {
  // mkdtemp fills in the XXXXXX inside the string's own buffer, which gives a new empty directory
  // for the link.
  std::string folder = ::testing::TempDir() + "pinwork-pty-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string link = folder + "/device";
  Terminal_device_t device{-1, -1, 0, 0, {}, {}, {}, {}};
  ASSERT_TRUE(ptmx_open(device, link, 0, ECHO));
  // O_NOCTTY stops the terminal from becoming the test process's controlling terminal.
  const int peer = open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(peer, &raw), 0);
  // Raw mode turns off echo and CR/NL translation on the peer, so bytes cross exactly as written.
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(peer, TCSANOW, &raw), 0);

  ASSERT_EQ(write(peer, "ab\r\n", 4), 4);
  pollfd master_ready{device.fdmaster, POLLIN, 0};
  // Waiting until the master is readable keeps ptmx_read from running before the bytes arrive;
  // "ab" comes back without its line ending.
  ASSERT_EQ(poll(&master_ready, 1, 5000), 1);
  EXPECT_EQ(ptmx_read(device, false), "ab");
  ptmx_write(device, "Hello#1\n");
  pollfd peer_ready{peer, POLLIN, 0};
  ASSERT_EQ(poll(&peer_ready, 1, 5000), 1);
  char got[16] = {};
  EXPECT_EQ(std::string(got, read(peer, got, sizeof got)), "Hello#1\n");

  for (int fd : {peer, device.fdslave, device.fdmaster}) close(fd);
  unlink(link.c_str());
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace pinwork::hardware
