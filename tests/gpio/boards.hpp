#pragma once

// The two connector revisions for tests that must hold on both, with what differs
// between them: the listing's header line, the status LED, and the pins where the
// revisions wire other GPIOs (3, 5 and 13).

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <pinwork/sim.hpp>
#include <string>

namespace pinwork::testing_support {

struct BoardCase {
  const char* name;
  const char* listing_header;
  unsigned status_led;
  int32_t hdrpin_of_gpio21;
  int32_t hdrpin_of_gpio27;
  // Connector listing lines of pins 3/4, 5/6 and 13/14 with every pin at its reset state.
  const char* pins_3_4;
  const char* pins_5_6;
  const char* pins_13_14;
};

inline const BoardCase kBoards[] = {
    {"pi2b", "PIN Header (BCM2709 rev3;1GB;PI2B;a01041;40):", 47, 40, 13,
     "GPIO02    IN  H  3 ||  4       5V       ", "GPIO03    IN  H  5 ||  6       GND      ",
     "GPIO27    IN  L 13 || 14       GND      "},
    {"pi1b-rev1", "PIN Header (BCM2708 rev1;256MB;B;0002;26):", 16, 13, -99,
     "                 3 ||  4       5V       ", "GPIO01    IN  H  5 ||  6       GND      ",
     "GPIO21    IN  L 13 || 14       GND      "},
};

// Shown in test listings instead of the bytes of the case.
inline void PrintTo(const BoardCase& board, std::ostream* os) { *os << board.name; }

// Test names allow letters, digits and underscores only.
inline std::string board_label(const ::testing::TestParamInfo<BoardCase>& info) {
  std::string label = info.param.name;
  for (char& c : label)
    if (c == '-') c = '_';
  return label;
}

// Starts each test on a fresh board of the case, with the edge recorder empty.
class OnEachBoard : public ::testing::TestWithParam<BoardCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart(GetParam().name));
    sim::clear_edges();
  }
};

}  // namespace pinwork::testing_support
