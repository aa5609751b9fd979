#pragma once

// Runs a piece of library code and hands back what it wrote.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/text_lines.hpp"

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

}  // namespace pinwork::testing_support
