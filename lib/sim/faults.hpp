#pragma once

// Register-area faults the tests switch on. They stay on across simulated-board
// restarts, so a library start can be made to meet them.

#include <pinwork/sim.hpp>

namespace pinwork::sim {

bool mapping_fails(Area area);
bool dev_mem_missing();
bool pwm_clock_stuck_busy();

}  // namespace pinwork::sim
