/*
 * Translates between header pins and GPIO numbers through one table per connector revision, names
 * BCM alternate functions per GPIO, and turns function-select codes into alternate numbers and
 * short mode text. gpio_mode_text uses gpio_fsel_to_alt to get the alternate, then gpio_alt_name,
 * which asks the pin chip for its name. If that name is empty, it falls back to the plain code
 * text. Whether codes from eight up count as RP1's own depends on pins_on_rp1.
 */
#include <cstdlib>
#include <pinwork/pinwork.hpp>

#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"

namespace pinwork {

namespace {

// Header pins 1 to 40 of connector revisions 1 and 2. A negated GPIO is a pin carrying a
// bus signal; -93 to -99 are the supply, ground and identification pins.
constexpr int32_t kHdrPinTable[2][40] = {
    {-97, -98, -99, -98, -1,  -96, 4,   -14, -96, -15, 17, 18, 21, -96, 22, 23, -97, 24, -10, -96,
     -9,  25,  -11, -8,  -96, -7,  -93, -94, 5,   -96, 6,  12, 13, -96, 19, 16, 26,  20, -96, 21},
    {-97, -98, -2,  -98, -3,  -96, 4,   -14, -96, -15, 17, 18, 27, -96, 22, 23, -97, 24, -10, -96,
     -9,  25,  -11, -8,  -96, -7,  -93, -94, 5,   -96, 6,  12, 13, -96, 19, 16, 26,  20, -96, 21},
};

constexpr int32_t kOutOfRange = -100;
constexpr int32_t kNoGpio = -99;

// Alternate functions ALT0 to ALT5 of GPIO 0 to 45; 46 to 53 are internal.
constexpr const char* kAltNames[46][6] = {
    {"I2C SDA0", "SA5", "", "", "", ""},
    {"I2C SCL0", "SA4", "", "", "", ""},
    {"I2C SDA1", "SA3", "", "", "", ""},
    {"I2C SCL1", "SA2", "", "", "", ""},
    {"GPCLK0", "SA1", "", "", "", "ARM TDI"},
    {"GPCLK1", "SA0", "", "", "", "ARM TDO"},
    {"GPCLK2", "SOE/", "", "", "", "ARM RTCK"},
    {"SPI0 CE1/", "SWE/", "", "", "", ""},
    {"SPI0 CE0/", "SD0", "", "", "", ""},
    {"SPI0 MISO", "SD1", "", "", "", ""},
    {"SPI0 MOSI", "SD2", "", "", "", ""},
    {"SPI0 SCLK", "SD3", "", "", "", ""},
    {"PWM0", "SD4", "", "", "", "ARM TMS"},
    {"PWM1", "SD5", "", "", "", "ARM TCK"},
    {"TxD0", "SD6", "", "", "", "TxD1"},
    {"RxD0", "SD7", "", "", "", "RxD1"},
    {"", "SD8", "", "CTS0", "SPI1 CE2/", "CTS1"},
    {"", "SD9", "", "RTS0", "SPI1 CE1/", "RTS1"},
    {"PCM CLK", "SD10", "", "BSCL", "SPI1 CE0/", "PWM0"},
    {"PCM FS", "SD11", "", "BSCL", "SPI1 MISO", "PWM1"},
    {"PVM DIN", "SD12", "", "BSCL", "SPI1 MOSI", "GPCLK0"},
    {"PCMDOUT", "SD13", "", "BSCL", "SPI1 SCLK", "GPCLK1"},
    {"", "SD14", "", "SD1 CLK", "ARM TRST", ""},
    {"", "SD15", "", "SD1 CMD", "ARM RTCK", ""},
    {"", "SD16", "", "SD1 DAT0", "ARM TDO", ""},
    {"", "SD17", "", "SD1 DAT1", "ARM TCK", ""},
    {"", "", "", "SD1 DAT2", "ARM TDI", ""},
    {"", "", "", "SD1 DAT3", "ARM TMS", ""},
    {"SDA0", "SA5", "PCM CLK", "", "", ""},
    {"SCL0", "SA4", "PCM FS", "", "", ""},
    {"", "SA3", "PCM DIN", "CTS0", "", "CTS1"},
    {"", "SA2", "PCM DOUT", "RTS0", "", "RTS1"},
    {"GPCLK0", "SA1", "", "TxD0", "", "TxD1"},
    {"", "SA0", "", "RxD0", "", "RxD1"},
    {"GPCLK0", "SOE/", "", "", "", ""},
    {"SPI0 CE1/", "SWE/", "", "", "", ""},
    {"SPI0 CE0/", "SD0", "TxD0", "", "", ""},
    {"SPI0 MISO", "SD1", "RxD0", "", "", ""},
    {"SPI0 MOSI", "SD2", "RTS0", "", "", ""},
    {"SPI0 SCLK", "SD3", "CTS0", "", "", ""},
    {"PWM0", "SD4", "", "", "SPI2 MISO", "TxD1"},
    {"PWM1", "SD5", "", "", "SPI2 MOSI", "RxD1"},
    {"GPCLK1", "SD6", "", "", "SPI2 SCLK", "RTS1"},
    {"GPCLK2", "SD7", "", "", "SPI2 CE0/", "CTS1"},
    {"GPCLK3", "SDA0", "SDA1", "", "SPI2 CE1/", ""},
    {"PWM1", "SCL0", "SCL1", "", "SPI2 CE2/", ""},
};

}  // namespace

namespace gpio {

const char* bcm_alt_name(int32_t gpio, uint8_t alt) {
  if (alt > 5 || gpio < 0 || gpio >= kGpioCount) return "";
  // GPIOs 46 and up only have a label for ALT0, since the table stops at 45.
  if (gpio >= 46) return alt == 0 ? "<intrnl>" : "";
  return kAltNames[gpio][alt];
}

}  // namespace gpio

int32_t hdrpin_to_gpio_rev(int32_t hdrpin, uint8_t revision) {
  // The revision selects the table row, so revision 1 reads row 0; any other revision, or a pin
  // outside 1 to 40, gives kOutOfRange.
  if (hdrpin < 1 || hdrpin > 40 || revision < 1 || revision > 2) return kOutOfRange;
  return kHdrPinTable[revision - 1][hdrpin - 1];
}

int32_t hdrpin_to_gpio(int32_t hdrpin) { return hdrpin_to_gpio_rev(hdrpin, rpi_hdrrev()); }

int32_t gpio_to_hdrpin_rev(int32_t gpio, uint8_t revision) {
  // Only real GPIO numbers are looked up: the pin codes -93 to -99 would otherwise
  // match GPIO 93 to 99.
  if (revision < 1 || revision > 2 || gpio < 0 || gpio >= kGpioCount) return kNoGpio;
  // Bus-signal pins hold the negated GPIO, so comparing absolute values finds them too: in
  // revision 2, GPIO 2 is found at pin 3. The first match wins, so GPIO 21 in revision 1 returns
  // pin 13 rather than 40.
  for (int32_t pin = 1; pin <= 40; ++pin)
    if (std::abs(kHdrPinTable[revision - 1][pin - 1]) == gpio) return pin;
  return kNoGpio;
}

int32_t gpio_to_hdrpin(int32_t gpio) { return gpio_to_hdrpin_rev(gpio, rpi_hdrrev()); }

std::string gpio_alt_name(int32_t gpio, uint8_t alt, const std::string& default_text) {
  if (gpio < 0 || gpio >= kGpioCount) return default_text;
  const char* name = gpio::pin_chip().alt_name(gpio, alt);
  // An empty name, as unused table slots hold, yields default_text instead.
  return *name ? std::string(name) : default_text;
}

namespace {

// Codes 8 and up name RP1's own functions only where RP1 drives the pins; elsewhere the
// low three bits count, as GPFSEL holds them.
bool rp1_only_code(uint8_t code) {
  return code >= FSEL_RP1_A6 && code <= FSEL_RP1_NONE && gpio::pins_on_rp1();
}

}  // namespace

uint8_t gpio_fsel_to_alt(uint8_t code) {
  // RP1-only codes skip the three-bit folding below and map by a fixed offset of two.
  if (rp1_only_code(code)) return static_cast<uint8_t>(code - 2);
  // In BCM order, 0 and 1 are input and output, 2 and 3 select ALT5 and ALT4, and 4 to 7 select
  // ALT0 to ALT3; so code 4 gives 0, code 3 gives 4 and code 7 gives 3.
  const uint8_t c = code & 7;
  if (c <= 1) return c;
  if (c <= 3) return static_cast<uint8_t>(7 - c);
  return static_cast<uint8_t>(c - 4);
}

std::string gpio_mode_text(int32_t gpio, uint8_t code, bool with_name) {
  const bool rp1_only = rp1_only_code(code);
  // Each fixed text is three characters wide, as is "A<n> " for a single-digit alternate, so
  // columns line up.
  if (rp1_only && code == FSEL_RP1_NONE) return "-- ";
  if (!rp1_only && (code & 7) == 0) return "IN ";
  if (!rp1_only && (code & 7) == 1) return "OUT";
  const uint8_t alt = gpio_fsel_to_alt(code);
  const std::string text = "A" + UNum2Str(alt) + " ";
  // with_name returns the chip's name for the alternate where it has one, else the same code text.
  return with_name ? gpio_alt_name(gpio, alt, text) : text;
}

}  // namespace pinwork
