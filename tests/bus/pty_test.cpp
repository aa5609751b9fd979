/*
 * Tests the pseudo-terminal helpers ptmx_open, ptmx_read and ptmx_write against a real kernel pty.
 * The fixture makes a temporary folder, has ptmx_open link the slave into it, and opens that link
 * as a peer that plays the program side. TearDown closes each descriptor that is still
 * non-negative and removes the link and the folders. The cases cover lines split across reads,
 * reads with nothing pending, an empty link path, and link paths already taken by a file, a
 * dangling symlink or a directory.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <pinwork/pinwork.hpp>

#include "bus/bus_log.hpp"

namespace pinwork {
namespace {

using testing_bus::Lines;
using testing_bus::logged;

// A real pseudo-terminal, linked from a fresh temporary folder; the test plays the
// program on the slave side through the link.
class Pty : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "pinwork-pty-XXXXXX";
    folder_ = mkdtemp(pattern.data());
    link_ = folder_ + "/device";
  }
  void TearDown() override {
    for (int fd : {device_.fdmaster, device_.fdslave, peer_})
      if (fd >= 0) close(fd);
    unlink(link_.c_str());
    rmdir((folder_ + "/busy").c_str());
    rmdir(folder_.c_str());
  }

  // This returns true only when ptmx_open succeeds and the link also opens. O_NOCTTY keeps the
  // test process from adopting the pty as its controlling terminal. The peer is opened even when
  // ptmx_open fails.
  bool open_linked(uint32_t setflags = 0, uint32_t clrflags = 0) {
    bool usable = ptmx_open(device_, link_, setflags, clrflags);
    peer_ = open(link_.c_str(), O_RDWR | O_NOCTTY);
    return usable && peer_ >= 0;
  }

  // Sends bytes from the slave side unchanged and waits until the master can read them.
  void send(const std::string& bytes) {
    // Raw mode stops the slave's line discipline from translating CR or NL, so the master receives
    // exactly these bytes.
    termios raw;
    ASSERT_EQ(tcgetattr(peer_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(peer_, TCSANOW, &raw), 0);
    ASSERT_EQ(write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // This waits up to five seconds for the master to become readable, so the next ptmx_read does
    // not race the kernel.
    pollfd ready{device_.fdmaster, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
  }

  std::string slave_target() {
    char target[256] = {};
    // readlink does not add a terminator. The zeroed buffer and the size minus one keep the target
    // a C string, and a missing link gives "".
    return readlink(link_.c_str(), target, sizeof target - 1) > 0 ? target : "";
  }

  std::string folder_;
  std::string link_;
  // Both descriptors start at -1 so that TearDown skips them when ptmx_open never ran.
  Terminal_device_t device_{-1, -1, 0, 0, {}, {}, {}, {}};
  int peer_ = -1;
};

TEST_F(Pty, LinkedDeviceDeliversLinesFromOneRead) {
  ASSERT_TRUE(open_linked(0, ECHO));
  EXPECT_EQ(device_.masterpath, "/dev/ptmx");
  EXPECT_EQ(slave_target(), device_.slavepath);
  termios attributes;
  ASSERT_EQ(tcgetattr(peer_, &attributes), 0);
  EXPECT_EQ(attributes.c_lflag & ECHO, 0u);

  // One read takes all of "ab\r\nc": "ab" comes back without its CR LF, and "c" is held for the
  // next call.
  send("ab\r\nc");
  EXPECT_EQ(ptmx_read(device_, false), "ab");
  // Bytes arriving now stay in the device: the next line comes from the first read.
  send("zz\n");
  EXPECT_EQ(ptmx_read(device_, false), "c");
  EXPECT_EQ(ptmx_read(device_, false), "zz");

  ptmx_write(device_, "Hello#1\n");
  char got[16] = {};
  pollfd ready{peer_, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  EXPECT_EQ(std::string(got, read(peer_, got, sizeof got)), "Hello#1\n");
}

TEST_F(Pty, ReadWithoutDataAndWholeRead) {
  ASSERT_TRUE(open_linked());
  EXPECT_EQ(ptmx_read(device_, false), "");
  // A read that found no bytes leaves rcnt at -1.
  EXPECT_EQ(device_.rcnt, -1);
  EXPECT_EQ(ptmx_read(device_, true), "");
  send("x\r\ny");
  // In whole-read mode the bytes come back as received, with the line ends kept.
  EXPECT_EQ(ptmx_read(device_, true), "x\r\ny");
}

TEST_F(Pty, EmptyLinkPathLinksNothingAndKeepsAttributes) {
  // An empty link path still opens a pty but creates no link, and the requested ECHO clear is not
  // applied.
  EXPECT_TRUE(ptmx_open(device_, "", 0, ECHO));
  EXPECT_FALSE(device_.slavepath.empty());
  termios attributes;
  ASSERT_EQ(tcgetattr(device_.fdslave, &attributes), 0);
  EXPECT_NE(attributes.c_lflag & ECHO, 0u);
  struct stat info;
  EXPECT_NE(lstat(link_.c_str(), &info), 0);
}

TEST_F(Pty, OccupiedLinkPath) {
  std::ofstream(link_) << "old";
  Lines log = logged([&] { EXPECT_TRUE(open_linked()); });
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "WRN ptmx, link exits: " + link_ + " (unlink " + link_ + ")");
  EXPECT_EQ(slave_target(), device_.slavepath);

  // A link left by an earlier run whose slave is gone is replaced as well.
  close(device_.fdmaster);
  close(device_.fdslave);
  close(peer_);
  peer_ = -1;
  ASSERT_EQ(unlink(link_.c_str()), 0);
  // The symlink points to a name that does not exist, which stands for a link whose slave has
  // gone.
  ASSERT_EQ(symlink((folder_ + "/gone").c_str(), link_.c_str()), 0);
  logged([&] { EXPECT_TRUE(open_linked()); });
  EXPECT_EQ(slave_target(), device_.slavepath);
}

TEST_F(Pty, LinkPathThatCannotBeRemoved) {
  const std::string busy = folder_ + "/busy";
  ASSERT_EQ(mkdir(busy.c_str(), 0700), 0);
  link_ = busy;
  // unlink cannot remove a directory, so ptmx_open logs an error but still reports success.
  Lines log = logged([&] { EXPECT_TRUE(ptmx_open(device_, busy, 0, 0)); });
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "ERR ptmx: link already exists: " + busy);
  link_ = folder_ + "/device";
}

}  // namespace
}  // namespace pinwork
