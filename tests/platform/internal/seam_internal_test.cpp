/*
 * These tests exercise the simulator's system-call seam on a pi2b board: paths the board owns go
 * to its nodes, resolvers and register blocks, and every other path goes to the host. The fixture
 * adds a FlagNode at /dev/i2c-7 and keeps both the descriptor and its OpenFile, so a test can make
 * the node ready and wake pollers through the file. Polling waits until the model wakes it and
 * then checks readiness again, and it can mix board and host descriptors. Descriptors opened on a
 * board that is later replaced report errors, and a mapped register block sees each store by word
 * index.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

#include "base/os.hpp"
#include "base/regs.hpp"
#include "sim/board.hpp"

namespace pinwork {
namespace {

// A device node that is readable while its flag is set; setting the flag wakes pollers.
class FlagNode : public sim::Node {
 public:
  // Only the POLLIN and POLLPRI bits the caller asked for are reported, and only while the flag is
  // set.
  short ready(sim::OpenFile&, short events) override {
    return flag_ ? (events & (POLLIN | POLLPRI)) : 0;
  }
  ssize_t read(sim::OpenFile&, void* buf, size_t count) override {
    if (count == 0) return 0;
    static_cast<char*>(buf)[0] = flag_ ? '1' : '0';
    return 1;
  }
  // The flag is set before the wake, so a woken poller that checks ready again finds the node
  // ready.
  void raise(const sim::OpenFile& file) {
    flag_ = true;
    file.wake();
  }
  std::atomic<bool> flag_{false};
};

class RecordingBlock : public sim::RegisterBlock {
 public:
  void on_store(uint32_t index, uint32_t value) override {
    stores.emplace_back(index, value);
    // Storing 41 at word 0 makes word 1 read 42, which the mapped-page test checks.
    if (index == 0) words()[1] = value + 1;  // a read-side word the block keeps current
  }
  std::vector<std::pair<uint32_t, uint32_t>> stores;
};

class SeamInternal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    board_ = sim::current();
    ASSERT_NE(board_, nullptr);
    board_->add_node("/dev/i2c-7", node_);
    fd_ = os::open("/dev/i2c-7", O_RDWR);
    ASSERT_GE(fd_, 0);
    file_ = sim::file_of(fd_);
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    os::close(fd_);
    sim::restart("pi2b");
  }

  sim::Board* board_ = nullptr;
  std::shared_ptr<FlagNode> node_ = std::make_shared<FlagNode>();
  int fd_ = -1;
  std::shared_ptr<sim::OpenFile> file_;
  RecordingBlock block_;  // outlives the board, which keeps blocks by pointer
};

TEST_F(SeamInternal, PollBlocksUntilTheModelWakesIt) {
  std::atomic<int> result{-2};
  struct pollfd waiting = {fd_, POLLPRI, 0};
  // The raise may come before or after the poller sleeps, and both orders must end its poll with
  // one ready descriptor.
  std::thread poller([&] { result = os::poll(&waiting, 1, -1); });
  // Whether the poller is already asleep or not yet, the wake must reach it.
  node_->raise(*file_);
  poller.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(waiting.revents, POLLPRI);
  char value = 0;
  EXPECT_EQ(os::read(fd_, &value, 1), 1);
  EXPECT_EQ(value, '1');
}

TEST_F(SeamInternal, StaleWakeIsNotAnEvent) {
  file_->wake();  // the model woke but is not ready
  // revents starts as POLLIN so the test can see poll clear it when the wake has no readiness
  // behind it.
  struct pollfd waiting = {fd_, POLLIN, POLLIN};
  EXPECT_EQ(os::poll(&waiting, 1, 20), 0);
  EXPECT_EQ(waiting.revents, 0);
}

TEST_F(SeamInternal, PollMixesBoardAndHostDescriptors) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  struct pollfd both[2] = {{fd_, POLLIN, 0}, {pipe_fds[0], POLLIN, 0}};
  ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
  // Only the pipe is ready at first, so the count is 1; once the node is raised, a zero-timeout
  // poll counts both.
  EXPECT_EQ(os::poll(both, 2, -1), 1);
  EXPECT_EQ(both[0].revents, 0);
  EXPECT_EQ(both[1].revents, POLLIN);

  node_->raise(*file_);
  EXPECT_EQ(os::poll(both, 2, 0), 2);
  EXPECT_EQ(both[0].revents, POLLIN);
  EXPECT_EQ(both[1].revents, POLLIN);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(SeamInternal, FilesOfAReplacedBoardFail) {
  // Restarting replaces the board, so fd_ now refers to a file of the old board: reads fail with
  // EIO, and poll returns at once with POLLERR.
  sim::restart("pi1b");
  char value;
  errno = 0;
  EXPECT_EQ(os::read(fd_, &value, 1), -1);
  EXPECT_EQ(errno, EIO);
  struct pollfd waiting = {fd_, POLLIN, 0};
  EXPECT_EQ(os::poll(&waiting, 1, 0), 1);
  EXPECT_EQ(waiting.revents, POLLERR);
}

TEST_F(SeamInternal, BoardPathsAndHostPaths) {
  EXPECT_TRUE(sim::Board::owns("/proc/cpuinfo"));
  EXPECT_TRUE(sim::Board::owns("/dev/spidev0.1"));
  EXPECT_TRUE(sim::Board::owns("/sys/class/gpio/gpio20/value"));
  EXPECT_FALSE(sim::Board::owns("/tmp/gpio_int_setup.sh"));
  // /dev/ptmx stays with the host even though it lies under /dev.
  EXPECT_FALSE(sim::Board::owns("/dev/ptmx"));

  std::string text;
  ASSERT_TRUE(os::read_file("/proc/cpuinfo", text));
  EXPECT_NE(text.find("Hardware\t: BCM2709\n"), std::string::npos);
  EXPECT_TRUE(os::exists("/dev/mem"));
  EXPECT_TRUE(os::exists("/dev/i2c-7"));
  EXPECT_FALSE(os::exists("/dev/i2c-8"));
  errno = 0;
  EXPECT_EQ(os::open("/dev/i2c-8", O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);

  // set_missing hides the node and then restores it without it being removed.
  board_->set_missing("/dev/i2c-7", true);
  EXPECT_FALSE(os::exists("/dev/i2c-7"));
  EXPECT_EQ(os::open("/dev/i2c-7", O_RDWR), -1);
  board_->set_missing("/dev/i2c-7", false);
  EXPECT_TRUE(os::exists("/dev/i2c-7"));

  // A host path goes to the host even while a board is active.
  char name[] = "/tmp/pinwork-seam-XXXXXX";
  int host_fd = mkstemp(name);
  ASSERT_GE(host_fd, 0);
  ASSERT_EQ(write(host_fd, "host", 4), 4);
  close(host_fd);
  ASSERT_TRUE(os::read_file(name, text));
  EXPECT_EQ(text, "host");
  unlink(name);
  EXPECT_FALSE(os::read_file(name, text));
}

TEST_F(SeamInternal, ResolverServesGeneratedPaths) {
  int resolved = 0;
  // Buses 8 and 9 are no model's own, so only the resolver can answer for them.
  board_->add_resolver("/dev/i2c-", [&](const std::string& path) -> std::shared_ptr<sim::Node> {
    ++resolved;
    return path == "/dev/i2c-9" ? std::make_shared<sim::TextNode>("clock") : nullptr;
  });
  std::string text;
  ASSERT_TRUE(os::read_file("/dev/i2c-9", text));
  EXPECT_EQ(text, "clock");
  EXPECT_FALSE(os::exists("/dev/i2c-8"));
  // The resolver is consulted for both i2c-9 and i2c-8; returning nullptr for i2c-8 makes that
  // path not exist.
  EXPECT_EQ(resolved, 2);
}

TEST_F(SeamInternal, MappedPageReportsStores) {
  board_->add_block(0x3F0FF, &block_);
  int mem = os::open("/dev/mem", O_RDWR | O_SYNC);
  ASSERT_GE(mem, 0);
  errno = 0;
  // Only pages that have a block map; any other page gets EINVAL.
  EXPECT_EQ(os::map_page(mem, 0x12345), MAP_FAILED);
  EXPECT_EQ(errno, EINVAL);
  auto* words = static_cast<volatile uint32_t*>(os::map_page(mem, 0x3F0FF));
  ASSERT_NE(words, MAP_FAILED);
  reg_store(words + 0, 41);
  // Words 0 and 1023 are the first and last words of the 4096-byte page, and on_store receives
  // them as word indexes.
  reg_store(words + 1023, 7);
  EXPECT_EQ(reg_load(words + 1), 42u);
  EXPECT_EQ(block_.stores, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 41}, {1023, 7}}));
  os::close(mem);
}

}  // namespace
}  // namespace pinwork
