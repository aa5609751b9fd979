#pragma once

#include "sim/board.hpp"

namespace pinwork::sim {

// The clock node /dev/rtc0 and its alias /dev/rtc: a stopped clock that holds the time
// last set, so readings are exact.
void install_rtc_models(Board& board);

}  // namespace pinwork::sim
