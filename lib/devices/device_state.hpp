#pragma once

// The device area's library-wide state, as the library start and exit handle it.

#include <cstdint>

namespace pinwork::devices {

// Back to the values before any start: no transmitter pin, Morse unit 0, encoder slots free.
void reset_morse_state();
void reset_ook_state();
void reset_encoder_state();

// The start sets the transmitter pin by plain assignment, without configuring it.
void assign_ook_pin(int32_t gpio);

}  // namespace pinwork::devices
