#pragma once

#include <pinwork/pinwork.hpp>

namespace pinwork::bus {

// The library's record of bus busnum (0 or 1).
databuf_t& i2c_entry(uint8_t busnum);
// The record of the board's I2C bus, which the string operations use.
databuf_t& i2c_board_entry();

}  // namespace pinwork::bus
