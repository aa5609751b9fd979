#pragma once

// Today's boards and kernels as the simulated board offers them: the files a current
// kernel shows (cpuinfo without a Hardware line on 64-bit, the device tree, the gpiochip
// numbers of kernels from 6.6 on) and the chip behind them.

#include <map>
#include <pinwork/sim.hpp>
#include <string>

namespace pinwork::sim {

// Adds pi3b, pi3bplus, pi4b, zero2w, pi2b-current, and the RP1 boards pi5, pi5-early, cm5
// and pi500.
void add_today_boards(std::map<std::string, BoardFiles>& boards);

}  // namespace pinwork::sim
