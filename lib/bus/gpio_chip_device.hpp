#pragma once

// The SoC's GPIO chip behind the kernel's character device (/dev/gpiochipN). Chip numbers
// follow the order the kernel's drivers probed in, so the chip is found by its label.

#include <string>

#include "base/unique_fd.hpp"

namespace pinwork::bus {

// True for the labels the SoC's pin controllers register under.
bool is_soc_chip_label(const std::string& label);

struct SocChip {
  std::string path;  // "/dev/gpiochip0"; empty when no chip device carries a SoC label
  std::string name;
  std::string label;
  uint32_t lines = 0;
};

// Looks through /dev/gpiochip* for the SoC's chip; on success the open chip device is
// left in device.
SocChip find_soc_chip(os::UniqueFd& device);

}  // namespace pinwork::bus
