#pragma once

// A pin's edges through the kernel's GPIO character device: one line requested as an
// input with its edge flags, bias and debounce, read as gpio_v2_line_event records.

#include <linux/gpio.h>

#include <cstdint>
#include <pinwork/pinwork.hpp>

namespace pinwork::bus {

// Requests the pin's line on the SoC's chip: the request's descriptor, or -errno
// (-ENOENT when no chip device carries the SoC's label).
int request_edge_line(int32_t gpio, const int_options_t& options);

// The request flags for the options: an input with the edge(s) and the bias.
uint64_t edge_line_flags(const int_options_t& options);

}  // namespace pinwork::bus
