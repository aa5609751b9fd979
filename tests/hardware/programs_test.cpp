// The tool's board, pin and edge commands (in-process, as its own tests run them, and
// once as the program itself) and the examples (as programs of their own) on the board
// in hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <regex>
#include <thread>

#include "cli.hpp"
#include "cli/run_cli.hpp"
#include "target.hpp"

namespace pinwork::hardware {
namespace {

using irqtest::eventually;

constexpr int32_t kEdgePin = 20;

// Drives a rising edge on the pin about every 50 ms while it lives.
class EdgeDriver {
 public:
  EdgeDriver()
      : thread_([this] {
          for (bool level = false; !stop_; level = !level) {
            drive_input(kEdgePin, level);
            wait_milliseconds(25);
          }
        }) {}
  ~EdgeDriver() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool exited_with(const testing::ChildResult& run, int status) {
  return WIFEXITED(run.status) && WEXITSTATUS(run.status) == status;
}

using HardwareTool = OnBoard;
using HardwareExamples = OnBoard;

TEST_F(HardwareTool, InfoReadallAndPin) {
  auto info = run_cli({"info"});
  EXPECT_EQ(info.status, cli::kOk) << info.err;
  EXPECT_EQ(info.out.rfind("Board    : " + std::string(target().model), 0), 0u) << info.out;
  EXPECT_NE(info.out.find("\nProcessor: " + std::string(target().soc) + "\n"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\nrpi HW   : " + rpi_hw() + "\n"), std::string::npos) << info.out;

  auto readall = run_cli({"readall"});
  EXPECT_EQ(readall.status, cli::kOk) << readall.err;
  const auto lines = lines_of(readall.out);
  ASSERT_EQ(lines.size(), 22u) << readall.out;
  EXPECT_EQ(lines[0], "PIN Header (" + rpi_hw() + " " + rpi_rev() + "):");

  auto pin = run_cli({"pin", "17", "out", "high", "read", "low", "read", "in"});
  EXPECT_EQ(pin.status, cli::kOk) << pin.err;
  EXPECT_EQ(pin.out, "H\nL\n");
  EXPECT_EQ(gpio_get_FSEL(17), 0);
}

// The program itself: its start on this board writes nothing on standard error (a board
// without SPI enabled has no spidev nodes, which is not a failure).
TEST_F(HardwareTool, ProgramPrintsTheBoardQuietly) {
  auto info = run_program({PINWORK_TOOL, "info"});
  EXPECT_TRUE(exited_with(info, 0)) << info.status << info.err;
  EXPECT_NE(info.out.find("\nProcessor: " + std::string(target().soc) + "\n"), std::string::npos)
      << info.out;
  if (pwm_block_reachable()) {
    EXPECT_EQ(info.err, "");
    return;
  }
  // Without a PWM block the start says so once, and the dump's PWM words are refused.
  EXPECT_NE(info.err.find("rpi_mmap_init, no answer from the registers at 0x" +
                          Num2Hex(uint64_t{target().base_page + 0x20C} * 4096, 8) +
                          ": hardware PWM left unmapped"),
            std::string::npos)
      << info.err;
  for (const std::string& line : lines_of(info.err))
    EXPECT_TRUE(line.find("no answer from the registers") != std::string::npos ||
                line.find("not initialized or regidx not valid") != std::string::npos)
        << line;
}

const std::regex kEdgeLine("[0-9]+\\.[0-9]{9} (rising|falling) [0-9]+");

TEST_F(HardwareTool, WatchPrintsEachEdge) {
  gpio_set_INPUT(kEdgePin);
  drive_input(kEdgePin, false);
  CollectedStdout out;
  int status;
  {
    EdgeDriver edges;
    ::testing::internal::CaptureStderr();  // its count-down
    status = cli::run({"watch", "20", "rising", "--for", "2"});
    ::testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(status, cli::kOk);
  const auto lines = out.lines();
  ASSERT_GE(lines.size(), 3u) << out.text();
  EXPECT_EQ(lines[0].rfind("watching rising edges on GPIO20 through ", 0), 0u) << lines[0];
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], kEdgeLine)) << lines[i];
    EXPECT_NE(lines[i].find(" rising "), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines.back(), std::to_string(lines.size() - 2) + " edges");
}

// The program ending by its count, and the chip's lines as this kernel has them.
TEST_F(HardwareTool, WatchEndsByItsCountAndLinesListsTheChip) {
  gpio_set_INPUT(kEdgePin);
  drive_input(kEdgePin, false);
  const std::vector<std::string> args{"watch", "20", "--edge", "both", "--num", "4", "--for", "60"};
  bool whole = false;
  std::string out, err;
  {
    EdgeDriver edges;
    // A child on the simulated board has a board of its own, out of this process's reach.
    if (sim::active()) {
      auto run = run_cli(args);
      whole = run.status == cli::kOk;
      out = run.out;
      err = run.err;
    } else {
      std::vector<std::string> argv{PINWORK_TOOL};
      argv.insert(argv.end(), args.begin(), args.end());
      auto run = run_program(argv);
      whole = exited_with(run, 0);
      out = run.out;
      err = run.err;
    }
  }
  EXPECT_TRUE(whole) << err;
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 6u) << out;
  EXPECT_EQ(lines[0].rfind("watching both edges on GPIO20 through ", 0), 0u) << lines[0];
  bool rising = false, falling = false;
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], kEdgeLine)) << lines[i];
    rising |= lines[i].find(" rising ") != std::string::npos;
    falling |= lines[i].find(" falling ") != std::string::npos;
  }
  EXPECT_TRUE(rising && falling) << out;
  EXPECT_EQ(lines[5], "4 edges");

  auto listing = run_program({PINWORK_TOOL, "lines"});
  EXPECT_TRUE(exited_with(listing, 0)) << listing.status << listing.err;
  const auto rows = lines_of(listing.out);
  ASSERT_EQ(rows.size(), target().lines + 1) << listing.out;
  EXPECT_EQ(rows[0], "gpiochip0 [" + std::string(target().chip_label) + "] " +
                         std::to_string(target().lines) + " lines:");
  EXPECT_TRUE(std::regex_match(rows[21], std::regex(R"(  line 20: (".*"|unnamed) +(".*"|unused) +)"
                                                    R"(input  active-high edge=none +bias=as-is +)"
                                                    R"(debounce=0us)")))
      << rows[21];
}

TEST_F(HardwareTool, IntTestCountsEdgesUntilStopped) {
  gpio_set_INPUT(kEdgePin);
  drive_input(kEdgePin, false);
  CollectedStdout out;
  std::atomic<int> status{-1};
  bool counted;
  {
    EdgeDriver edges;
    std::thread self_test([&] { status = cli::run({"int-test", "20"}); });
    counted = eventually([&] {
      return std::regex_search(out.text(), std::regex("loopcnt: +[0-9]+ int_cnt: +[1-9]"));
    });
    selftest_stop(true);
    self_test.join();
    selftest_stop(false);
  }
  EXPECT_TRUE(counted) << out.text();
  EXPECT_EQ(status, cli::kOk);
  EXPECT_NE(out.text().find("INT main start on GPIO20 loops: 30\n"), std::string::npos);
  EXPECT_NE(out.text().find("INT main end   on GPIO20\n"), std::string::npos);
}

TEST_F(HardwareExamples, EachPrintsWhatItPromises) {
  const std::string dir = PINWORK_EXAMPLES_DIR;
  // The status LED, or the header's LED on GPIO 17 where the firmware holds it.
  const std::string blinked = std::to_string(target().status_led >= 0 ? target().status_led : 17);
  struct Case {
    std::string name;
    std::string stdout_pattern;
  };
  for (const Case& c : {Case{"board-info", "rpi HW   : " + rpi_hw() + "\n"},
                        Case{"blink-led", "blink 5 on GPIO" + blinked + "\n"}}) {
    SCOPED_TRACE(c.name);
    auto run = run_program({dir + "/pinwork-" + c.name});
    EXPECT_TRUE(exited_with(run, 0)) << run.status << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(c.stdout_pattern))) << run.out;
  }

  auto i2c = run_program({dir + "/pinwork-i2c-register"});
  if (i2c_clock_chip_answers()) {
    EXPECT_TRUE(exited_with(i2c, 0)) << i2c.err;
    EXPECT_TRUE(std::regex_search(
        i2c.out, std::regex("^bus 1, device 0x68, register 0x05: 0x[0-9A-F]{2}\n$")))
        << i2c.out;
  } else {
    EXPECT_TRUE(exited_with(i2c, 1));
    EXPECT_NE(
        i2c.err.find("ERR i2c_bus_read Failed to write Register (Adr:0x68 Reg:0x05 Result:-1)"),
        std::string::npos)
        << i2c.err;
  }
}

// The example waits for five presses of a button on GPIO 17 (to ground: falling edges).
// On the simulated board it presses the button itself; here the presses come from this
// process, for as long as the example runs, as many as it takes.
TEST_F(HardwareExamples, ButtonPressesSeesEveryPress) {
  constexpr int32_t kButton = 17;
  gpio_set_INPUT(kButton);
  drive_input(kButton, true);
  std::atomic<bool> ended{false};
  std::thread presser([&] {
    while (!ended) {
      drive_input(kButton, false);
      wait_milliseconds(100);
      drive_input(kButton, true);
      wait_milliseconds(100);
    }
  });
  auto run = run_program({std::string(PINWORK_EXAMPLES_DIR) + "/pinwork-button-presses"});
  ended = true;
  presser.join();
  EXPECT_TRUE(exited_with(run, 0)) << run.err;
  EXPECT_NE(run.out.find("press 1 on GPIO17\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n5 presses\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace pinwork::hardware
