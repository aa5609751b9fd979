#include "sim/rp1_block.hpp"

#include "base/clock.hpp"
#include "sim/faults.hpp"

namespace pinwork::sim {

using namespace rp1;

namespace {

constexpr uint64_t kAllPins = (uint64_t{1} << GpioPins::kPins) - 1;

uint32_t bank_mask(unsigned bank) {
  return static_cast<uint32_t>((uint64_t{1} << kBankPins[bank]) - 1);
}

bool overridden(uint32_t override_field, bool signal) {
  switch (override_field & 3) {
    case kOverrideInvert: return !signal;
    case kOverrideLow: return false;
    case kOverrideHigh: return true;
    default: return signal;
  }
}

}  // namespace

// The sheet gives no reset values. Every pin starts without a function (FUNCSEL 0x1f),
// its pad input-enabled with a pull-down, Schmitt trigger and 4 mA drive, output not
// disabled, so an untouched pin reads low; RIO, voltage select and interrupt enables 0.
Rp1Block::Rp1Block() : RegisterBlock(kWindowPages) {
  std::lock_guard lock(mutex_);
  for (unsigned gpio = 0; gpio < kPins; ++gpio) {
    ctrl_[gpio] = kFuncselNone;
    pads_[gpio] = kPadIe | kPadPde | kPadSchmitt | kPadDrive4mA;
  }
  put_all_registers();
  settle();
  record_.clear();
}

bool Rp1Block::mappable() const { return !mapping_fails(Area::rp1); }

uint32_t Rp1Block::word(uint32_t index) const {
  return __atomic_load_n(&const_cast<Rp1Block*>(this)->words()[index], __ATOMIC_RELAXED);
}

void Rp1Block::put(uint32_t index, uint32_t value) {
  for (uint32_t alias = kNormal; alias <= kClr; ++alias)
    __atomic_store_n(&words()[index + alias * kAliasStride / 4], value, __ATOMIC_RELAXED);
}

void Rp1Block::put_all_registers() {
  for (unsigned gpio = 0; gpio < kPins; ++gpio) {
    put(ctrl_word(gpio), ctrl_[gpio]);
    put(pad_word(gpio), pads_[gpio]);
  }
  for (unsigned bank = 0; bank < kBanks; ++bank) {
    put(word_at(kPads, bank, 0), voltage_[bank]);
    put(word_at(kRio, bank, kRioOut), out_[bank]);
    put(word_at(kRio, bank, kRioOe), oe_[bank]);
    put(word_at(kIo, bank, kPcieInte), inte_[bank]);
  }
}

uint32_t* Rp1Block::register_of(uint32_t byte_offset, bool& named) {
  const uint32_t area = byte_offset & ~0xffffu;
  const unsigned bank = (byte_offset >> 14) & 3;
  const uint32_t offset = byte_offset & 0xfff;
  named = bank < kBanks;
  if (!named) return nullptr;
  const unsigned pins = kBankPins[bank], first = kBankFirst[bank];
  if (area == kIo) {
    if (offset < 8 * pins) return offset % 8 ? &ctrl_[first + offset / 8] : nullptr;
    if (offset == kPcieInte) return &inte_[bank];
    named = offset == kPcieInts;
    return nullptr;
  }
  if (area == kRio) {
    if (offset == kRioOut) return &out_[bank];
    if (offset == kRioOe) return &oe_[bank];
    named = offset == kRioSyncIn;
    return nullptr;
  }
  if (offset == 0) return &voltage_[bank];
  named = offset % 4 == 0 && offset <= 4 * pins;
  return named ? &pads_[first + offset / 4 - 1] : nullptr;
}

void Rp1Block::on_store(uint32_t index, uint32_t value) {
  std::unique_lock lock(mutex_);
  store(index, value);
  record_.deliver(lock);
}

void Rp1Block::store(uint32_t index, uint32_t value) {
  const uint32_t byte_offset = index * 4;
  const uint32_t alias = (byte_offset >> 12) & 3;
  const uint32_t register_index = index - alias * kAliasStride / 4;
  bool named;
  uint32_t* reg = register_of(byte_offset, named);
  if (!named) {
    unmodelled_.stored(byte_offset);
    __atomic_store_n(&words()[index], 0, __ATOMIC_RELAXED);
    return;
  }
  if (!reg) {
    // A store to a read-only word has no effect: the word reads as its register again,
    // whose value every alias word holds.
    const uint32_t other = alias == kNormal ? index + kAliasStride / 4 : register_index;
    __atomic_store_n(&words()[index], __atomic_load_n(&words()[other], __ATOMIC_RELAXED),
                     __ATOMIC_RELAXED);
    return;
  }
  uint32_t next = alias == kXor   ? *reg ^ value
                  : alias == kSet ? *reg | value
                  : alias == kClr ? *reg & ~value
                                  : value;
  if (byte_offset < kRio) {
    const unsigned bank = (byte_offset >> 14) & 3;
    if ((byte_offset & 0xfff) < 8 * kBankPins[bank]) {
      set_ctrl(kBankFirst[bank] + (byte_offset & 0xfff) / 8, next);
      settle();
      return;
    }
  } else if (byte_offset < kPads) {
    // RIO bits of pins a bank lacks read 0.
    next &= bank_mask((byte_offset >> 14) & 3);
  }
  *reg = next;
  put(register_index, next);
  settle();
}

void Rp1Block::set_ctrl(unsigned gpio, uint32_t value) {
  // IRQRESET clears the latched edges and does not stick.
  if (value & kIrqReset) latched_[gpio] = 0;
  ctrl_[gpio] = value & ~kIrqReset;
  put(ctrl_word(gpio), ctrl_[gpio]);
}

void Rp1Block::on_load(uint32_t index) {
  const uint32_t byte_offset = index * 4;
  const unsigned bank = (byte_offset >> 14) & 3;
  if ((byte_offset & ~0xffffu) == kRio && bank < kBanks && (byte_offset & 0xfff) == kRioSyncIn)
    level_reads_[bank].fetch_add(1, std::memory_order_relaxed);
}

// SYNC_IN, STATUS's input bits and interrupts follow the pad's input, which is the level
// at the pin while the pad's input is enabled and 0 otherwise. The other functions'
// peripherals are not modelled: they drive nothing. INOVER and IRQOVER take the encoding
// of OUTOVER (the sheet lists only OUTOVER's and OEOVER's), and no input filter is
// modelled: the filtered bits equal the raw ones.
void Rp1Block::settle() {
  uint64_t outputs = 0, out_levels = 0, pulled_up = 0, pulled_down = 0;
  for (unsigned gpio = 0; gpio < kPins; ++gpio) {
    const auto [bank, n] = place(gpio);
    const bool rio = (ctrl_[gpio] & kFuncselMask) == kFuncselRio;
    const bool out = overridden(ctrl_[gpio] >> kOutoverShift, rio && (out_[bank] >> n & 1));
    const bool oe = overridden(ctrl_[gpio] >> kOeoverShift, rio && (oe_[bank] >> n & 1));
    const uint64_t bit = uint64_t{1} << gpio;
    if (oe && !(pads_[gpio] & kPadOd)) outputs |= bit;
    if (out) out_levels |= bit;
    if (pads_[gpio] & kPadPue) pulled_up |= bit;
    if (pads_[gpio] & kPadPde) pulled_down |= bit;
  }
  // Both pulls on: the resistors divide the supply, which reads low.
  const uint64_t own = (outputs & out_levels) | (~outputs & driven_ & driven_level_) |
                       (~outputs & ~driven_ & pulled_up & ~pulled_down);
  const uint64_t now =
      nets_.settle({outputs, out_levels, ~outputs & driven_, driven_level_, pulled_up, pulled_down},
                   own & kAllPins, conflicts_);
  const uint64_t changed = now ^ levels_;
  levels_ = now;
  if (changed) {
    const int64_t time_ns = base::monotonic_ns();
    for (uint64_t left = changed; left; left &= left - 1) {
      const auto gpio = static_cast<unsigned>(__builtin_ctzll(left));
      const bool level = now >> gpio & 1;
      // RP1 raises edge interrupts only for SYS_RIO pins.
      const bool heard = (ctrl_[gpio] & kFuncselMask) == kFuncselRio && (pads_[gpio] & kPadIe);
      if (heard) latched_[gpio] |= level ? kEdgeHigh : kEdgeLow;
      record_.record({gpio, level, time_ns}, heard);
    }
  }
  uint32_t sync_in[kBanks] = {}, ints[kBanks] = {};
  for (unsigned gpio = 0; gpio < kPins; ++gpio) {
    const auto [bank, n] = place(gpio);
    const uint32_t word = status(gpio, now >> gpio & 1);
    // Most stores change one pin: the others' four words stay as they are.
    if (word != status_[gpio]) {
      status_[gpio] = word;
      put(status_word(gpio), word);
    }
    if (word & kInFromPad) sync_in[bank] |= 1u << n;
    if (word & kIrqToProc) ints[bank] |= 1u << n;
  }
  for (unsigned bank = 0; bank < kBanks; ++bank) {
    put(word_at(kRio, bank, kRioSyncIn), sync_in[bank]);
    put(word_at(kIo, bank, kPcieInts), ints[bank] & inte_[bank]);
  }
}

uint32_t Rp1Block::status(unsigned gpio, bool level) const {
  const auto [bank, n] = place(gpio);
  const uint32_t ctrl = ctrl_[gpio];
  const bool rio = (ctrl & kFuncselMask) == kFuncselRio;
  const bool out_peri = rio && (out_[bank] >> n & 1), oe_peri = rio && (oe_[bank] >> n & 1);
  const bool in = level && (pads_[gpio] & kPadIe);
  uint32_t word = (out_peri ? kOutFromPeri : 0) | (oe_peri ? kOeFromPeri : 0) |
                  (overridden(ctrl >> kOutoverShift, out_peri) ? kOutToPad : 0) |
                  (overridden(ctrl >> kOeoverShift, oe_peri) ? kOeToPad : 0) |
                  (in ? kInFromPad | kInFiltered : 0) |
                  (overridden(ctrl >> kInoverShift, in) ? kInToPeri : 0);
  const uint32_t events = latched_[gpio] | (in ? kLevelHigh : kLevelLow);
  word |= events | events << kFilteredShift;
  const bool combined = (word & ctrl & kIrqEnableMask) != 0;
  if (combined) word |= kIrqCombined;
  if (overridden(ctrl >> kIrqoverShift, combined)) word |= kIrqToProc;
  return word;
}

}  // namespace pinwork::sim
