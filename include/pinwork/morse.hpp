#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <string>

namespace pinwork {

/// Sets the Morse unit from a speed code: 1 to 5 give 1200, 240, 150, 120, 60 ms, any other 120 ms.
PINWORK_API void MORSE_Speed(int32_t code);
/// Keys text (UTF-8) as Morse on the transmitter pin and echoes each character to standard output.
/// A stop asked for with selftest_stop ends it within a tenth of a second, with the pin low.
PINWORK_API void MORSE_Send(const std::string& text);
/// Keys a fixed sentence on the status LED at 8 words per minute.
PINWORK_API void MORSE_Test();

}  // namespace pinwork
