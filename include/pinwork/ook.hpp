#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <string>

namespace pinwork {

// Families of 433 MHz remote power sockets; FS20 is known but has no sending rule.
enum T_PowerSwitch { ELRO = 0, Sartano, Nexa, Intertechno, FS20 };

/// Drives the transmitter pin high or low; refuses (error line) while no pin is set.
PINWORK_API void BB_OOK_PIN(bool state);
/// Plays telegram through pattern_table (symbol,playstring;...) repeat times, with the
/// short, long and sync waits in microseconds. A stop asked for with selftest_stop ends
/// it within a tenth of a second, with the pin low.
PINWORK_API void BB_BitBang(const std::string& telegram, const std::string& pattern_table,
                            int32_t short_us, int32_t long_us, int32_t sync_us, int32_t repeat);
/// Sends one on or off command to a socket of the family with that address code
/// (cut short, as BB_BitBang, by selftest_stop).
PINWORK_API void BB_SendCode(T_PowerSwitch family, const std::string& address_code,
                             const std::string& name, const std::string& description, bool on);
/// Sets the transmitter pin; a GPIO above 0 is made an output, 0 or less disables sending.
PINWORK_API void BB_SetPin(int32_t gpio);
/// The transmitter pin.
PINWORK_API int32_t BB_GetPin();
/// Sets the transmitter pin from a transmitter kind (TLP434A, TX433N, TWS-BS, RFM22B) or a header
/// pin.
PINWORK_API void BB_InitPin(const std::string& kind_or_header_pin);
/// Switches an ELRO socket (address 1000110000) on and off 15 times, with output.
PINWORK_API void ELRO_TEST();

}  // namespace pinwork
