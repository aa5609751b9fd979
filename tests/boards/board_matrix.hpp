#pragma once

// The boards whose pins are driven by different chips (the BCM2836's GPIO block, the
// BCM2711's with its pull registers, and the Pi 5's RP1): behaviour that does not depend
// on the board must come out the same on each of them.

#include <gtest/gtest.h>

#include <pinwork/sim.hpp>
#include <string>

namespace pinwork::testing_support {

inline const char* const kMatrixBoards[] = {"pi2b", "pi4b", "pi5"};

// Starts each case on a fresh board of its name, with the edge recorder empty.
class OnMatrixBoard : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart(GetParam()));
    sim::clear_edges();
  }
};

inline std::string matrix_label(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

}  // namespace pinwork::testing_support

#define INSTANTIATE_ON_MATRIX_BOARDS(suite)                                                \
  INSTANTIATE_TEST_SUITE_P(Boards, suite,                                                  \
                           ::testing::ValuesIn(::pinwork::testing_support::kMatrixBoards), \
                           ::pinwork::testing_support::matrix_label)
