#pragma once

// RP1's GPIO registers as word indexes into the mapped window, which starts at IO_BANK0
// and spans IO_BANK0, SYS_RIO0 and PADS_BANK0 (0x30000 bytes, all three banks of each).

#include <cstdint>

namespace pinwork::gpio::rp1 {

constexpr uint32_t kWindowBytes = 0x30000;
constexpr uint32_t kLastIndex = kWindowBytes / 4 - 1;

constexpr uint32_t kIoBlock = 0x00000 / 4;
constexpr uint32_t kRioBlock = 0x10000 / 4;
constexpr uint32_t kPadsBlock = 0x20000 / 4;
constexpr uint32_t kBankStride = 0x4000 / 4;
// Every register has atomic aliases: a store there flips, sets or clears the bits written.
constexpr uint32_t kXorAlias = 0x1000 / 4;
constexpr uint32_t kSetAlias = 0x2000 / 4;
constexpr uint32_t kClearAlias = 0x3000 / 4;

// SYS_RIO words of a bank.
constexpr uint32_t kRioOut = 0, kRioOutputEnable = 1, kRioSyncIn = 2;

// CTRL fields.
constexpr uint32_t kFuncselMask = 0x1f;
constexpr uint32_t kFuncselRio = 5;  // plain GPIO
constexpr uint32_t kFuncselNone = 0x1f;
constexpr uint32_t kOutOverMask = 3u << 12;
constexpr uint32_t kOeOverMask = 3u << 14;

// Pad bits.
constexpr uint32_t kPadPullDown = 1u << 2;
constexpr uint32_t kPadPullUp = 1u << 3;
constexpr uint32_t kPadInputEnable = 1u << 6;
constexpr uint32_t kPadOutputDisable = 1u << 7;

constexpr uint32_t kBanks = 3;
constexpr uint32_t kBankFirstGpio[kBanks] = {0, 28, 34};
constexpr uint32_t kBankPins[kBanks] = {28, 6, 20};

// Bank and bit of a GPIO 0 to 53.
struct PinPlace {
  uint32_t bank;
  uint32_t bit;
};

constexpr PinPlace place(uint32_t gpio) {
  const uint32_t bank = gpio < kBankFirstGpio[1] ? 0 : gpio < kBankFirstGpio[2] ? 1 : 2;
  return {bank, gpio - kBankFirstGpio[bank]};
}

constexpr uint32_t status_index(uint32_t gpio) {
  const PinPlace p = place(gpio);
  return kIoBlock + p.bank * kBankStride + 2 * p.bit;
}
constexpr uint32_t ctrl_index(uint32_t gpio) { return status_index(gpio) + 1; }
// Word 0 of a bank's pads is its voltage select; the pins' pads follow.
constexpr uint32_t pad_index(uint32_t gpio) {
  const PinPlace p = place(gpio);
  return kPadsBlock + p.bank * kBankStride + 1 + p.bit;
}
constexpr uint32_t rio_index(uint32_t bank, uint32_t word) {
  return kRioBlock + bank * kBankStride + word;
}

}  // namespace pinwork::gpio::rp1
