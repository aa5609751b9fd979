#pragma once

// Runs a piece of library code and hands back what it wrote.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pinwork::testing_support {

struct Output {
  std::string out;
  std::string err;
};

inline Output capture(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  action();
  Output output;
  output.err = ::testing::internal::GetCapturedStderr();
  output.out = ::testing::internal::GetCapturedStdout();
  return output;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Log lines without their "YYYY-MM-DD hh:mm:ss TAG " prefix.
inline std::vector<std::string> log_texts(const std::string& text) {
  std::vector<std::string> texts;
  for (const auto& line : lines_of(text))
    texts.push_back(line.size() > 24 ? line.substr(24) : line);
  return texts;
}

}  // namespace pinwork::testing_support
