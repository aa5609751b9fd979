#pragma once

#include "sim/board.hpp"

namespace pinwork::sim {

// usbfs nodes below /dev/bus/usb/ that accept a reset, and the udevadm tool that
// describes the board's USB device nodes.
void install_usb_models(Board& board);

}  // namespace pinwork::sim
