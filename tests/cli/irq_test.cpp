// watch, int-test, toggle and the self-tests on the simulated board.
#include <gtest/gtest.h>

#include <atomic>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

#include "cli.hpp"
#include "run_cli.hpp"

using namespace pinwork;

TEST(CliWatch, PrintsEachEdgeWhileItWatches) {
  sim::set_input(23, false);
  std::atomic<bool> done{false};
  // Edges keep coming while the command watches, so some arrive after it is set up.
  std::thread driver([&done] {
    bool level = false;
    while (!done) {
      level = !level;
      sim::set_input(23, level);
      wait_milliseconds(5);
    }
  });
  auto result = run_cli({"watch", "23", "--for", "1"});
  done = true;
  driver.join();
  sim::release_input(23);
  EXPECT_EQ(result.status, cli::kOk) << result.err;
  // The service thread also reports its own start and poll timeouts.
  std::vector<std::string> edges;
  for (const auto& line : lines_of(result.out))
    if (line.rfind("edge ", 0) == 0) edges.push_back(line);
  ASSERT_FALSE(edges.empty()) << result.out;
  EXPECT_EQ(edges[0], "edge 1 on GPIO23");
  EXPECT_EQ(edges.back(), "edge " + std::to_string(edges.size()) + " on GPIO23");
  EXPECT_NE(result.out.find("\n" + std::to_string(edges.size()) + " edges\n"), std::string::npos);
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
  // Without the export file no pin can be exported, so no edge can be watched.
  sim::set_missing("/sys/class/gpio/export", true);
  auto refused = run_until_stopped({"int-test", "22"});
  sim::set_missing("/sys/class/gpio/export", false);
  EXPECT_EQ(refused.status, cli::kFailed);
  EXPECT_EQ(refused.err, "");
  EXPECT_NE(refused.out.find("Could not install INT for GPIO22\n"), std::string::npos)
      << refused.out;
}

TEST(CliSelfTests, MalformedOrMissingArgumentsAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"watch"},
      {"watch", "54"},
      {"watch", "17", "both"},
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
