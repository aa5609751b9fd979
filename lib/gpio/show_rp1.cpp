/*
 * Names and dumps the RP1 chip's GPIO registers. A word index splits into a block of 0x10000 bytes
 * and a bank at kBankStride words within it. Inside the bank come one of four 0x1000-byte windows
 * (plain, _XOR, _SET, _CLR) and a word inside that window. rp1_reg_name reverses this split, and
 * bank_word_name names the word. The dump reads through gpio_reg_read and formats the RIO words
 * with gpio_reg_line.
 */
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/rp1_registers.hpp"
#include "gpio/rp1_window.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork::gpio {

namespace {

using namespace rp1;

// Byte sizes are divided by four because indices count 32-bit words: 16384 words per block, 1024
// per window, and the PCIe interrupt words at 71 and 73.
constexpr uint32_t kBlockWords = 0x10000 / 4;
constexpr uint32_t kAliasWords = 0x1000 / 4;
constexpr uint32_t kPcieInte = 0x11c / 4, kPcieInts = 0x124 / 4;

std::string two_digits(uint32_t gpio) { return Num2Dec2(static_cast<uint16_t>(gpio)); }

// The name of word of a bank's registers in block (0 IO, 1 RIO, 2 PADS), "" for none.
std::string bank_word_name(uint32_t block, uint32_t bank, uint32_t word) {
  const uint32_t first = kBankFirstGpio[bank], pins = kBankPins[bank];
  const std::string bank_text = UNum2Str(bank);
  switch (block) {
    case 0:
      // IO words come in pairs per GPIO, STATUS then CTRL, so word 5 of a bank starting at GPIO 0
      // is GPIO02_CTRL.
      if (word < 2 * pins)
        return "GPIO" + two_digits(first + word / 2) + (word % 2 ? "_CTRL" : "_STATUS");
      if (word == kPcieInte) return "PCIE_INTE" + bank_text;
      if (word == kPcieInts) return "PCIE_INTS" + bank_text;
      return "";
    case 1: {
      constexpr const char* kRioNames[] = {"_OUT", "_OE", "_SYNC_IN"};
      return word < 3 ? "RIO" + bank_text + kRioNames[word] : "";
    }
    default:
      // Pad words sit one place behind the voltage word, so word 1 is the bank's first GPIO.
      if (word == 0) return "PADS" + bank_text + "_VOLTAGE";
      return word <= pins ? "GPIO" + two_digits(first + word - 1) + "_PAD" : "";
  }
}

std::string hex_word(uint32_t value) { return "0x" + Num2Hex(value, 8); }

}  // namespace

std::string rp1_reg_name(uint32_t idx) {
  constexpr const char* kAliasNames[] = {"", "_XOR", "_SET", "_CLR"};
  // Indices past kLastIndex, banks past kBanks and unnamed words all fall back to Reg[idx].
  const std::string fallback = "Reg[" + UNum2Str(idx) + "]";
  if (idx > kLastIndex) return fallback;
  const uint32_t in_block = idx % kBlockWords;
  const uint32_t bank = in_block / kBankStride;
  if (bank >= kBanks) return fallback;
  const uint32_t alias = in_block % kBankStride / kAliasWords;
  const std::string name = bank_word_name(idx / kBlockWords, bank, in_block % kAliasWords);
  return name.empty() ? fallback : name + kAliasNames[alias];
}

// The RIO words of each bank as bits, then one line per GPIO with its CTRL, STATUS and
// pad words and the function they select.
void show_rp1_gpio_registers() {
  show_area_at("GPIOBase : ", static_cast<uint32_t>(address_of(kIoBank0Offset) / 4096),
               " GPIO-Map-ptr:  0x", gpio_area());
  for (uint32_t bank = 0; bank < kBanks; ++bank)
    for (uint32_t word : {kRioOut, kRioOutputEnable, kRioSyncIn}) {
      const uint32_t idx = rio_index(bank, word);
      base::print_line(gpio_reg_line(idx, gpio_reg_read(idx)));
    }
  for (uint32_t gpio = 0; gpio < static_cast<uint32_t>(kGpioCount); ++gpio) {
    const auto pin = static_cast<int32_t>(gpio);
    base::print_line("GPIO" + two_digits(gpio) + "   : CTRL " +
                     hex_word(gpio_reg_read(ctrl_index(gpio))) + " STATUS " +
                     hex_word(gpio_reg_read(status_index(gpio))) + " PAD " +
                     hex_word(gpio_reg_read(pad_index(gpio))) + " " +
                     gpio_mode_text(pin, gpio_get_FSEL(pin), true));
  }
}

}  // namespace pinwork::gpio
