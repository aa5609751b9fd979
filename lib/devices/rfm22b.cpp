/*
 * Reads the version register of a radio chip on SPI device 1 and prints the value with a name
 * looked up from its low five bits.
 */
#include <array>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"

namespace pinwork {

namespace {

constexpr uint8_t kSpiDevice = 1;
constexpr uint16_t kDeviceVersionRegister = 0x01;

}  // namespace

std::string RFM22B_VersionText(uint8_t version) {
  static constexpr std::array<const char*, 7> kNames = {
      "RFM_UNKNOWN", "SIxxx_X4", "SI4432_V2", "SIxxx_A0", "SI4431_A0", "SI443x_B0", "SI443x_B1"};
  // Any revision above 6 falls back to the first name. Example: 0x06 gives "0x06 SI443x_B1".
  const uint8_t revision = version & 0x1F;
  return "0x" + Num2Hex(version, 2) + " " +
         (revision < kNames.size() ? kNames[revision] : kNames[0]);
}

void RFM22B_ShowChipType() {
  const uint8_t version = spi_reg_read(kSpiDevice, kDeviceVersionRegister);
  base::print_line("Chip-Type: " + RFM22B_VersionText(version) +
                   " (correct answer should be 0x06)");
}

}  // namespace pinwork
