/*
 * Tests call_external_prog and Set_stty_speed. call_external_prog runs a shell command and returns
 * its raw wait status, collecting standard output as lines. Set_stty_speed sets a terminal's speed
 * from a path with an optional @ suffix. The command cases cover status encoding, line splitting
 * on LF, CR and CRLF, binary bytes, large and concurrent output, flooded standard error and
 * leftover background children. The SttySpeed fixture opens a pseudo-terminal pair, puts it at
 * 4800, and reads the output speed back through termios after each call.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <pinwork/pinwork.hpp>
#include <regex>
#include <thread>

#include "support/text_lines.hpp"

namespace pinwork {
namespace {

using testing_support::kLogStamp;

// One command with the wait status and the lines it must produce.
struct CommandCase {
  const char* command;
  int32_t status;
  StringList lines;
};

TEST(CallExternalProg, StatusAndLines) {
  // Statuses are raw wait statuses. An exit code sits in the high byte, so exit 1 reads 256 and
  // exit 255 reads 65280, while a command killed by a signal yields the bare signal number. 127 is
  // the shell's code for a command it cannot find.
  const CommandCase cases[] = {
      {"printf 'a\\nb\\nc'", 0, {"a", "b", "c"}},
      {"printf 'a\\nb\\n'", 0, {"a", "b"}},
      {"exit 1", 256, {}},
      {"echo partial; exit 255", 255 * 256, {"partial"}},
      {"kill -TERM $$", SIGTERM, {}},
      {"kill -KILL $$", SIGKILL, {}},
      {"/nonexistent/program", 127 * 256, {}},
      {"true", 0, {}},
      // line ends: LF, CR, CRLF; a CR LF pair is one end, LF CR two
      {"printf 'a\\rb\\nc\\r\\nd'", 0, {"a", "b", "c", "d"}},
      {"printf '\\n\\n'", 0, {"", ""}},
      {"printf '\\r\\n'", 0, {""}},
      {"printf '\\n\\r'", 0, {"", ""}},
      {"printf 'x\\r\\r\\ny'", 0, {"x", "", "y"}},
      {"printf ' a \\t'", 0, {" a \t"}},
      // standard input is empty, so a reader ends at once
      {"cat; echo done", 0, {"done"}},
      // standard error is not collected
      {"echo out; echo err >&2", 0, {"out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The list starts non-empty, so each case also shows that a call replaces earlier contents
    // instead of appending.
    StringList output{"stale"};
    EXPECT_EQ(call_external_prog(c.command, output), c.status);
    EXPECT_EQ(output, c.lines);
  }
}

TEST(CallExternalProg, BytesArriveUnchanged) {
  StringList output;
  // A NUL and a 0xFF byte stay inside the single line, so reading goes by length and does not stop
  // at a zero byte.
  EXPECT_EQ(call_external_prog("printf 'a\\000b\\377'", output), 0);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0], std::string("a\0b\xff", 4));
}

TEST(CallExternalProg, EmptyCommandIsRefused) {
  StringList output{"kept", "as is"};
  ::testing::internal::CaptureStderr();
  // An empty command returns -1 with a logged error and leaves the list as it was, unlike a
  // command that runs.
  EXPECT_EQ(call_external_prog("", output), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      std::regex_match(err, std::regex(kLogStamp + " ERR call_external_prog: empty cmdline \n")))
      << err;
  EXPECT_EQ(output, (StringList{"kept", "as is"}));
}

TEST(CallExternalProg, SeveralMegabytesOfOutput) {
  StringList output;
  // A million lines must all arrive in order; index 65535 holds "65536" because seq starts at 1.
  // Exit code 3 still arrives behind that output as 768.
  EXPECT_EQ(call_external_prog("seq 1 1000000; exit 3", output), 3 * 256);
  ASSERT_EQ(output.size(), 1000000u);
  EXPECT_EQ(output.front(), "1");
  EXPECT_EQ(output[65535], "65536");
  EXPECT_EQ(output.back(), "1000000");

  // Three million characters without a newline arrive as one line. The reused list must lose the
  // million lines of the previous call.
  EXPECT_EQ(call_external_prog("head -c 3000000 /dev/zero | tr '\\0' x", output), 0);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0], std::string(3000000, 'x'));
}

TEST(CallExternalProg, FloodOnStandardErrorDoesNotBlock) {
  StringList output;
  // The command only reaches its echo if twenty million bytes on standard error never block it, so
  // the single "finished" line shows the flood was not left waiting on this call.
  EXPECT_EQ(call_external_prog("head -c 20000000 /dev/zero >&2; echo finished", output), 0);
  EXPECT_EQ(output, StringList{"finished"});
}

// A program left running in the background keeps the output pipe open; the call still
// ends with the command itself.
TEST(CallExternalProg, BackgroundProgramDoesNotHoldTheCall) {
  StringList output;
  // echo $! prints the background sleeper's process id. The test kills it so it does not outlive
  // the test.
  EXPECT_EQ(call_external_prog("sleep 1000 & echo $!", output), 0);
  ASSERT_EQ(output.size(), 1u);
  const pid_t background = std::atoi(output[0].c_str());
  ASSERT_GT(background, 0);
  EXPECT_EQ(kill(background, SIGKILL), 0);
}

TEST(CallExternalProg, IgnoredPipeSignalDoesNotReachTheCommand) {
  // SIGPIPE is ignored in the test process and restored at the end. Getting exactly two lines and
  // status 0 shows the writing loop still stopped once head exited.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  StringList output;
  // With SIGPIPE ignored in the command, the writing loop would never end.
  EXPECT_EQ(call_external_prog("while :; do echo y; done | head -n 2", output), 0);
  EXPECT_EQ(output, (StringList{"y", "y"}));
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(CallExternalProg, ConcurrentCallsKeepTheirOwnOutput) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  // Each thread makes ten calls whose first line is unique to the thread and call. Each thread
  // counts its own bad results in its own element, so a status, size, first or last line taken
  // from another call shows as a non-zero count.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 10; ++i) {
        StringList output;
        const std::string word = "t" + std::to_string(t) + "_" + std::to_string(i);
        if (call_external_prog("echo " + word + "; seq 1 2000", output) != 0 ||
            output.size() != 2001 || output[0] != word || output.back() != "2000")
          ++failures[t];
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// A pseudo-terminal stands in for a serial line: stty sets its speed like a real one's.
class SttySpeed : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps both ends from becoming the test's controlling terminal. grantpt and unlockpt
    // must succeed before the slave can be opened by the name ptsname gives.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // 4800 differs from every expected speed, so a call that changes nothing is detected.
    set_speed(B4800);
  }
  void TearDown() override {
    close(slave_);
    close(master_);
  }
  void set_speed(speed_t speed) {
    termios settings{};
    tcgetattr(slave_, &settings);
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    tcsetattr(slave_, TCSANOW, &settings);
  }
  speed_t speed() {
    termios settings{};
    tcgetattr(slave_, &settings);
    return cfgetospeed(&settings);
  }

  int master_ = -1, slave_ = -1;
  std::string path_;
};

TEST_F(SttySpeed, SetsTheGivenSpeedOr9600) {
  // No suffix, a bare @ and a word give 9600. $4B00 gives 19200, and a trailing @1 after 57600
  // leaves 57600.
  const std::pair<std::string, speed_t> cases[] = {
      {"", B9600},      {"@115200", B115200}, {"@0x2580", B9600},   {"@$4B00", B19200},
      {"@fast", B9600}, {"@", B9600},         {"@57600@1", B57600},
  };
  for (const auto& [suffix, expected] : cases) {
    SCOPED_TRACE(suffix);
    set_speed(B4800);
    ::testing::internal::CaptureStderr();
    Set_stty_speed(path_ + suffix);
    // A successful call logs nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(speed(), expected);
  }
}

TEST_F(SttySpeed, MissingDeviceIsOnlyLogged) {
  ::testing::internal::CaptureStderr();
  Set_stty_speed("/dev/no-such-tty@115200");
  // A missing device and an empty path are each logged once with the path as given, and neither
  // call aborts the test.
  Set_stty_speed("");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(
      err, std::regex(kLogStamp +
                      " ERR Set_stty_speed: device does not exist: "
                      "/dev/no-such-tty@115200\n" +
                      kLogStamp + " ERR Set_stty_speed: device does not exist: \n")))
      << err;
}

TEST_F(SttySpeed, NoShellSeesTheDevicePath) {
  // mkdtemp fills in the six X characters inside the buffer itself; the folder it names becomes
  // the working folder during the call.
  char folder[] = "/tmp/pinwork-stty-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // A shell given this path would run "touch marker" in the current folder.
  const std::string link = std::string(folder) + "/tty;touch marker";
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  Set_stty_speed(link + "@38400");
  ASSERT_EQ(chdir(previous), 0);
  const std::string marker = std::string(folder) + "/marker";
  // The marker's absence together with the new speed shows that the whole link name, separator
  // included, reached the device as one path.
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(speed(), B38400);
  unlink(marker.c_str());
  unlink(link.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace pinwork
