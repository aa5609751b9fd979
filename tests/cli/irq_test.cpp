// watch, int-test, toggle and the self-tests on the simulated board.
#include <gtest/gtest.h>

#include <atomic>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

namespace {

// Toggles a GPIO every 5 ms while it lives, so edges keep coming once a watch is set up.
class Toggler {
 public:
  explicit Toggler(unsigned gpio) : gpio_(gpio) {
    sim::set_input(gpio_, false);
    thread_ = std::thread([this] {
      for (bool level = true; !done_; level = !level) {
        sim::set_input(gpio_, level);
        wait_milliseconds(5);
      }
    });
  }
  ~Toggler() {
    done_ = true;
    thread_.join();
    sim::release_input(gpio_);
  }

 private:
  unsigned gpio_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

struct EdgeLine {
  uint64_t seconds;
  uint64_t nanoseconds;
  std::string kind;
  uint32_t seqno;
};

// "SECONDS.NNNNNNNNN KIND SEQNO"; false for anything else.
bool parse_edge_line(const std::string& line, EdgeLine& edge) {
  std::smatch match;
  if (!std::regex_match(line, match,
                        std::regex(R"(([0-9]+)\.([0-9]{9}) (rising|falling) ([0-9]+))")))
    return false;
  edge = {std::stoull(match[1]), std::stoull(match[2]), match[3],
          static_cast<uint32_t>(std::stoul(match[4]))};
  return true;
}

}  // namespace

TEST(CliWatch, NumStopsAfterThatManyEdgesOfTheKindsAskedFor) {
  struct Case {
    std::vector<std::string> edge_args;
    std::string kind_shown;
    std::vector<std::string> kinds;  // the kinds that may appear
  };
  const Case cases[] = {
      {{"--edge", "both"}, "both", {"rising", "falling"}},
      {{"--edge", "falling"}, "falling", {"falling"}},
      {{"rising"}, "rising", {"rising"}},  // the positional form
      {{}, "rising", {"rising"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind_shown);
    std::vector<std::string> args{"watch", "23"};
    args.insert(args.end(), c.edge_args.begin(), c.edge_args.end());
    // --for only bounds a broken run; --num ends it.
    args.insert(args.end(), {"--num", "4", "--for", "60"});
    CliRun result;
    {
      Toggler toggler(23);
      result = run_cli(args);
    }
    EXPECT_EQ(result.status, cli::kOk) << result.err;
    // Nothing but the start line, one line per edge and the count: the service thread's
    // own lines stay out.
    const auto lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], "watching " + c.kind_shown + " edges on GPIO23 through chardev");
    std::set<std::string> kinds;
    EdgeLine previous{};
    for (size_t i = 1; i <= 4; ++i) {
      EdgeLine edge;
      ASSERT_TRUE(parse_edge_line(lines[i], edge)) << lines[i];
      kinds.insert(edge.kind);
      if (i > 1) {
        EXPECT_GT(edge.seqno, previous.seqno) << result.out;
        EXPECT_GE(std::tie(edge.seconds, edge.nanoseconds),
                  std::tie(previous.seconds, previous.nanoseconds))
            << result.out;
      }
      previous = edge;
    }
    EXPECT_EQ(kinds, std::set<std::string>(c.kinds.begin(), c.kinds.end())) << result.out;
    EXPECT_EQ(lines[5], "4 edges");
  }
}

// With --json standard output holds one object a line per edge and nothing else.
TEST(CliWatch, JsonLinesCarryTheEdgesAlone) {
  CliRun result;
  {
    Toggler toggler(23);
    result = run_cli({"watch", "23", "--edge", "both", "--num", "3", "--for", "60", "--json"});
  }
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  const std::regex object(
      "\\{\"gpio\":23,\"timestamp_ns\":[1-9][0-9]*,\"edge\":\"(rising|falling)\",\"seqno\":([0-9]+)"
      "\\}");
  uint32_t previous = 0;
  for (const auto& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, object)) << line;
    const auto seqno = static_cast<uint32_t>(std::stoul(match[2]));
    EXPECT_GT(seqno, previous);
    previous = seqno;
  }
  EXPECT_NE(result.err.find("watching both edges on GPIO23 through chardev\n"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("3 edges\n"), std::string::npos) << result.err;
}

TEST(CliWatch, AsksTheKernelForTheBiasAndDebounceGiven) {
  // The kernel's view of the line while the watch holds it; an edge then ends the watch.
  // The kernel marks a line used before it has set the line's debounce, so the observer
  // waits for both.
  gpio_line_t held;
  std::thread observer([&held] {
    for (int tries = 0; tries < 1000 && !(held.used && held.debounce_us); ++tries) {
      gpio_chip_t chip;
      if (gpio_chip_read(chip)) held = chip.lines.at(23);
      wait_milliseconds(5);
    }
    Toggler edges(23);
    wait_milliseconds(200);
  });
  auto result = run_cli(
      {"watch", "23", "--bias", "pull-down", "--debounce", "0x200", "--num", "1", "--for", "60"});
  observer.join();
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  ASSERT_TRUE(held.used);
  EXPECT_EQ(held.edge, "rising");
  EXPECT_EQ(held.bias, "pull-down");
  EXPECT_EQ(held.debounce_us, 512u);
}

TEST(CliWatch, NumCutShortFailsAndSaysWhy) {
  // No edges come: the --for time ends the watch before its count.
  sim::set_input(23, false);
  auto timed_out = run_cli({"watch", "23", "--num", "2", "--for", "0.2"});
  EXPECT_EQ(timed_out.status, cli::kFailed);
  EXPECT_EQ(timed_out.err, "pinwork watch: the --for time was up before 2 edges came\n");
  EXPECT_EQ(lines_of(timed_out.out).back(), "0 edges");

  auto stopped = run_until_stopped({"watch", "23", "--num", "2"});
  EXPECT_EQ(stopped.status, cli::kFailed);
  EXPECT_EQ(stopped.err, "pinwork watch: stopped before 2 edges came\n");
  sim::release_input(23);

  // Without --num a stop is the normal end.
  auto endless = run_until_stopped({"watch", "23"});
  EXPECT_EQ(endless.status, cli::kOk) << endless.err;
}

TEST(CliSelfTests, RunOnTheSimulatedBoard) {
  auto toggle = run_cli({"toggle", "17", "1000"});
  EXPECT_EQ(toggle.status, cli::kOk);
  EXPECT_NE(toggle.out.find("Start with 1000 samples, GPIO17"), std::string::npos) << toggle.out;
  EXPECT_NE(toggle.out.find("End: "), std::string::npos);

  auto speed = run_cli({"test", "mmap-speed"});
  EXPECT_EQ(speed.status, cli::kOk);
  EXPECT_NE(speed.out.find("mmap: "), std::string::npos);
}

TEST(CliSelfTests, IntTestStatusSaysWhetherTheInterruptWasInstalled) {
  auto installed = run_until_stopped({"int-test", "22"});
  // Cut short, but the interrupt was there.
  EXPECT_EQ(installed.err, "pinwork int-test: stopped before the self-test ended\n");
  EXPECT_EQ(installed.out.find("Could not install INT"), std::string::npos) << installed.out;
  // Without the chip device and the export file no edge can be watched.
  sim::set_missing("/dev/gpiochip0", true);
  sim::set_missing("/sys/class/gpio/export", true);
  auto refused = run_until_stopped({"int-test", "22"});
  sim::set_missing("/sys/class/gpio/export", false);
  sim::set_missing("/dev/gpiochip0", false);
  EXPECT_EQ(refused.status, cli::kFailed);
  EXPECT_EQ(refused.err, "");
  EXPECT_NE(refused.out.find("Could not install INT for GPIO22\n"), std::string::npos)
      << refused.out;
}

TEST(CliSelfTests, MalformedOrMissingArgumentsAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"watch"},
      {"watch", "54"},
      {"watch", "17", "sideways"},
      {"watch", "17", "--edge", "up"},
      {"watch", "17", "rising", "--edge", "falling"},
      {"watch", "17", "--bias", "pull-sideways"},
      {"watch", "17", "--bias"},
      {"watch", "17", "--debounce", "10ms"},
      {"watch", "17", "--debounce", "-1"},
      {"watch", "17", "--debounce", "4294967296"},
      {"watch", "17", "--num", "0"},
      {"watch", "17", "--num", "x"},
      {"watch", "17", "--for", "x"},
      // Durations bounded as the other commands' are: no overflow, no endless NaN.
      {"watch", "17", "--for", "1e300"},
      {"watch", "17", "--for", "1000001"},
      {"watch", "17", "--for", "-1"},
      {"watch", "17", "--for", "nan"},
      {"int-test", "99"},
      {"toggle"},
      {"toggle", "17", "0"},
      {"test"},
      {"test", "nosuch"},
  };
  for (const auto& args : cases) expect_usage_error(args);
}
