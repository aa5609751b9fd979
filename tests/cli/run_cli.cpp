/*
 * Runs the tool's command dispatcher in this process with gtest capturing standard output and
 * standard error, so tests can check status and both texts together. run_until_stopped keeps
 * calling request_stop every 20 ms from a second thread until run_cli returns, and only then joins
 * that thread. expect_usage_error checks for the usage status and exactly one error line.
 */
#include "run_cli.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <pinwork/pinwork.hpp>
#include <thread>

#include "cli.hpp"
#include "stop.hpp"

CliRun run_cli(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = pinwork::cli::run(args);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

CliRun run_until_stopped(const std::vector<std::string>& args) {
  std::atomic<bool> returned{false};
  std::thread user([&returned] {
    while (!returned.load()) {
      pinwork::cli::request_stop();
      pinwork::wait_milliseconds(20);
    }
  });
  auto result = run_cli(args);
  returned.store(true);
  user.join();
  return result;
}

void expect_usage_error(const std::vector<std::string>& args) {
  SCOPED_TRACE(testing::PrintToString(args));
  auto result = run_cli(args);
  EXPECT_EQ(result.status, pinwork::cli::kUsage);
  EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
}
