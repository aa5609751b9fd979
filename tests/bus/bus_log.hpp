#pragma once

// Log output of a test step as comparable lines: the first level tag of each line kept,
// every "date time TAG " prefix removed (pieces written with LOG_Write carry their own).

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pinwork::testing_bus {

inline std::vector<std::string> log_lines(const std::string& captured) {
  static const std::regex prefix(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (...) )");
  std::vector<std::string> lines;
  std::istringstream in(captured);
  for (std::string line; std::getline(in, line);) {
    std::smatch first;
    std::string tag = std::regex_search(line, first, prefix) ? first[1].str() + " " : "";
    lines.push_back(tag + std::regex_replace(line, prefix, ""));
  }
  return lines;
}

// Runs step and returns its log lines.
template <class Step>
std::vector<std::string> logged(Step step) {
  testing::internal::CaptureStderr();
  step();
  return log_lines(testing::internal::GetCapturedStderr());
}

// Runs step and returns what it printed on standard output.
template <class Step>
std::string printed(Step step) {
  testing::internal::CaptureStdout();
  step();
  return testing::internal::GetCapturedStdout();
}

using Lines = std::vector<std::string>;

}  // namespace pinwork::testing_bus
