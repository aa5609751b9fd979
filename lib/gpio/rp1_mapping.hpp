#pragma once

#include <cstdint>

namespace pinwork::gpio {

// Maps RP1's GPIO window and PWM0 for the Pi 5 family: the window from /dev/gpiomem0
// (the gpio group's device), else from /dev/mem; PWM0 only from /dev/mem (root). 0 when
// the GPIO window is mapped, -1 when neither device opens, -2 when a mapping failed
// (mapping_errno says why; nothing stays mapped). kept_fd is the descriptor to close at
// the exit.
int32_t map_rp1_areas(int32_t& kept_fd, int& mapping_errno);

}  // namespace pinwork::gpio
