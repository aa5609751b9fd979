#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <string>
#include <vector>

// The kernel's view of the SoC's GPIO chip through its character device: which lines
// exist, their names, and who holds them.

namespace pinwork {

/// One line of the chip as the kernel reports it.
struct gpio_line_t {
  uint32_t offset = 0;
  std::string name;      // from the device tree; empty when it names none
  std::string consumer;  // who holds the line ("sysfs", a driver, a program); empty when free
  bool used = false;
  bool output = false;
  bool active_low = false;
  std::string edge;  // "none", "rising", "falling" or "both"
  std::string bias;  // "as-is", "disabled", "pull-up" or "pull-down"
  uint32_t debounce_us = 0;
};

/// The SoC's GPIO chip, found by its label.
struct gpio_chip_t {
  std::string path;   // "/dev/gpiochip0"
  std::string name;   // "gpiochip0"
  std::string label;  // "pinctrl-bcm2835"
  std::vector<gpio_line_t> lines;
};

/// Reads the SoC's chip and every line's state: false (with a log line) when no chip
/// device answers.
PINWORK_API bool gpio_chip_read(gpio_chip_t& chip);

}  // namespace pinwork
