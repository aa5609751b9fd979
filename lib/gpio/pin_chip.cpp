#include "gpio/pin_chip.hpp"

#include <array>
#include <atomic>

#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/rp1_registers.hpp"

namespace pinwork::gpio {

namespace {

using WordTable = std::array<PinWords, kGpioCount>;

constexpr WordTable bcm_words() {
  WordTable table{};
  for (uint32_t gpio = 0; gpio < kGpioCount; ++gpio) {
    const uint32_t word = gpio / 32;
    table[gpio] = {GPSET0 + word,     GPCLR0 + word,       GPLEV0 + word,
                   1u << (gpio % 32), GPFSEL0 + gpio / 10, 7u << (3 * (gpio % 10))};
  }
  return table;
}

// Outputs through the SET and CLR aliases of RIO's OUT word: one store, no read over PCIe.
constexpr WordTable rp1_words() {
  WordTable table{};
  for (uint32_t gpio = 0; gpio < kGpioCount; ++gpio) {
    const rp1::PinPlace p = rp1::place(gpio);
    const uint32_t out = rp1::rio_index(p.bank, rp1::kRioOut);
    table[gpio] = {
        out + rp1::kSetAlias, out + rp1::kClearAlias, rp1::rio_index(p.bank, rp1::kRioSyncIn),
        1u << p.bit,          rp1::ctrl_index(gpio),  rp1::kFuncselMask};
  }
  return table;
}

constexpr WordTable kBcmWords = bcm_words();
constexpr WordTable kRp1Words = rp1_words();

// Both start constant-initialised on the BCM block, so a start that runs before this
// file's dynamic initialisation finds them set.
std::atomic<const PinChip*> g_chip{nullptr};
std::atomic<const PinWords*> g_words{kBcmWords.data()};

}  // namespace

const PinChip& pin_chip() {
  const PinChip* chip = g_chip.load(std::memory_order_relaxed);
  return chip ? *chip : bcm_pin_chip();
}

const PinWords& pin_words(int32_t gpio) { return g_words.load(std::memory_order_relaxed)[gpio]; }

void select_pin_chip() {
  const bool rp1 = core::board_soc() == core::Soc::bcm2712;
  forget_bcm_pulls();
  g_chip.store(rp1 ? &rp1_pin_chip() : &bcm_pin_chip());
  g_words.store(rp1 ? kRp1Words.data() : kBcmWords.data());
}

bool pins_on_rp1() { return g_words.load(std::memory_order_relaxed) == kRp1Words.data(); }

}  // namespace pinwork::gpio
