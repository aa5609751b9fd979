#pragma once

#include <cstdint>

namespace pinwork::gpio {

// True for the SoC's GPIO numbers 0 to 53; otherwise logs "<op>: invalid GPIO <n>".
// Numbers outside would wrap onto another pin's register bits.
bool valid_pin(const char* op, int32_t gpio);

}  // namespace pinwork::gpio
