#pragma once

// A test step's log and printout as comparable lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_lines.hpp"

namespace pinwork::testing_bus {

using testing_support::log_lines;
using Lines = std::vector<std::string>;

// Runs step and returns its log lines (see log_lines). Only standard error is taken, so
// a step may itself capture its printout with printed().
template <class Step>
Lines logged(Step step) {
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

}  // namespace pinwork::testing_bus
