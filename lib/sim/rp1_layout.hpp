#pragma once

// Where an RP1 register sits in the 0x30000 bytes from IO_BANK0 on (the window
// /dev/gpiomem0 maps): IO_BANK0 at 0x00000, SYS_RIO0 at 0x10000 and PADS_BANK0 at
// 0x20000, banks 1 and 2 at +0x4000 and +0x8000 inside each, and every register again
// at +0x1000 (XOR), +0x2000 (SET) and +0x3000 (CLR).

#include <cstdint>

namespace pinwork::sim::rp1 {

constexpr uint32_t kWindowPages = 0x30;
constexpr unsigned kBanks = 3;
constexpr unsigned kBankFirst[kBanks] = {0, 28, 34};
constexpr unsigned kBankPins[kBanks] = {28, 6, 20};

constexpr uint32_t kIo = 0x00000, kRio = 0x10000, kPads = 0x20000;
constexpr uint32_t kBankStride = 0x4000, kAliasStride = 0x1000;
enum Alias : uint32_t { kNormal = 0, kXor = 1, kSet = 2, kClr = 3 };

// IO bank: STATUS at 8n, CTRL at 8n + 4; the bank's interrupt registers.
constexpr uint32_t kPcieInte = 0x11c, kPcieInts = 0x124;
// SYS_RIO: one bit per pin of the bank.
constexpr uint32_t kRioOut = 0x00, kRioOe = 0x04, kRioSyncIn = 0x08;

// CTRL fields.
constexpr uint32_t kFuncselMask = 0x1f, kFuncselRio = 5, kFuncselNone = 0x1f;
constexpr unsigned kOutoverShift = 12, kOeoverShift = 14, kInoverShift = 16, kIrqoverShift = 30;
constexpr uint32_t kIrqEnableMask = 0xffu << 20;  // raw (20-23) and filtered (24-27)
constexpr uint32_t kIrqReset = 1u << 28;
// Overrides (OUTOVER, OEOVER, INOVER, IRQOVER): 0 the signal itself, 1 inverted,
// 2 low (disable), 3 high (enable).
constexpr uint32_t kOverridePass = 0, kOverrideInvert = 1, kOverrideLow = 2, kOverrideHigh = 3;

// STATUS bits.
constexpr uint32_t kOutFromPeri = 1u << 8, kOutToPad = 1u << 9, kOeFromPeri = 1u << 12,
                   kOeToPad = 1u << 13, kInFromPad = 1u << 17, kInFiltered = 1u << 18,
                   kInToPeri = 1u << 19, kEdgeLow = 1u << 20, kEdgeHigh = 1u << 21,
                   kLevelLow = 1u << 22, kLevelHigh = 1u << 23, kIrqCombined = 1u << 28,
                   kIrqToProc = 1u << 29;
constexpr unsigned kFilteredShift = 4;  // filtered edges and levels sit 4 bits above the raw

// Pad bits.
constexpr uint32_t kPadSlewFast = 1u << 0, kPadSchmitt = 1u << 1, kPadPde = 1u << 2,
                   kPadPue = 1u << 3, kPadDrive4mA = 1u << 4, kPadIe = 1u << 6, kPadOd = 1u << 7;

struct PinPlace {
  unsigned bank;
  unsigned n;  // the pin's number in its bank
};

constexpr PinPlace place(unsigned gpio) {
  const unsigned bank = gpio < kBankFirst[1] ? 0 : gpio < kBankFirst[2] ? 1 : 2;
  return {bank, gpio - kBankFirst[bank]};
}

// Word indexes (from IO_BANK0) of the registers themselves.
constexpr uint32_t word_at(uint32_t area, unsigned bank, uint32_t offset) {
  return (area + bank * kBankStride + offset) / 4;
}
constexpr uint32_t status_word(unsigned gpio) {
  return word_at(kIo, place(gpio).bank, 8 * place(gpio).n);
}
constexpr uint32_t ctrl_word(unsigned gpio) { return status_word(gpio) + 1; }
constexpr uint32_t pad_word(unsigned gpio) {
  return word_at(kPads, place(gpio).bank, 4 + 4 * place(gpio).n);
}

}  // namespace pinwork::sim::rp1
