#pragma once

#include <string>
#include <vector>

#include "support/text_lines.hpp"

// One in-process run of the tool with its outputs captured.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun run_cli(const std::vector<std::string>& args);

// The same, asking the command to stop until it returns (it withdraws any request made
// before it started).
CliRun run_until_stopped(const std::vector<std::string>& args);

using pinwork::testing_support::lines_of;

// Checks that the tool refuses args as a usage error, in one line on standard error.
void expect_usage_error(const std::vector<std::string>& args);
