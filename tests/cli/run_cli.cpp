#include "run_cli.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "cli.hpp"

CliRun run_cli(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = pinwork::cli::run(args);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

void expect_usage_error(const std::vector<std::string>& args) {
  SCOPED_TRACE(testing::PrintToString(args));
  auto result = run_cli(args);
  EXPECT_EQ(result.status, pinwork::cli::kUsage);
  EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
}
