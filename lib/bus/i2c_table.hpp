#pragma once

#include <pinwork/pinwork.hpp>

namespace pinwork::bus {

// The record of the board's I2C bus, which the string operations use.
databuf_t& i2c_board_entry();

}  // namespace pinwork::bus
