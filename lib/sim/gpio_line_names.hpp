#pragma once

// The names the kernel gives the lines of a board's GPIO chips, from the board's device
// tree. A chip whose tree names nothing has unnamed lines.

#include <pinwork/sim.hpp>
#include <string>
#include <vector>

namespace pinwork::sim {

struct ChipLineNames {
  std::vector<std::string> soc;
  std::vector<std::string> expander;
};

ChipLineNames gpio_line_names(const BoardFiles& files);

}  // namespace pinwork::sim
