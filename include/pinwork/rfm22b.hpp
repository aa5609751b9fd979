#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <string>

namespace pinwork {

/// "0x" + the byte in hexadecimal + " " + the chip revision that its low five bits name.
PINWORK_API std::string RFM22B_VersionText(uint8_t version);
/// Reads the radio's device version register over SPI device 1 and prints it as "Chip-Type: ...".
PINWORK_API void RFM22B_ShowChipType();

}  // namespace pinwork
