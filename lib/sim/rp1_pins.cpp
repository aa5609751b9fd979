// The RP1 block's pins as the simulated kernel and the tests reach them.
#include "sim/rp1_block.hpp"

namespace pinwork::sim {

using namespace rp1;

// Answers from levels_, the levels the last settle left, so outside drive, wires and pulls all
// count; a number past the pins reads low.
bool Rp1Block::level(unsigned gpio) {
  std::lock_guard lock(mutex_);
  return gpio < kPins && (levels_ >> gpio & 1);
}

GpioPins::Direction Rp1Block::direction(unsigned gpio) {
  if (gpio >= kPins) return Direction::other;
  std::lock_guard lock(mutex_);
  return direction_of(gpio);
}

// Needs the lock held. A pin off SYS_RIO reports other even when OEOVER forces it to drive;
// otherwise its bank's OE bit decides, e.g. GPIO 30 is bit 2 of oe_[1].
GpioPins::Direction Rp1Block::direction_of(unsigned gpio) const {
  if ((ctrl_[gpio] & kFuncselMask) != kFuncselRio) return Direction::other;
  const auto [bank, n] = place(gpio);
  return oe_[bank] >> n & 1 ? Direction::output : Direction::input;
}

// The caller holds the lock and settles afterwards. Sets IE and clears OD, keeping the pulls, and
// zeroes both two-bit override fields to pass.
void Rp1Block::make_gpio(unsigned gpio) {
  pads_[gpio] = (pads_[gpio] | kPadIe) & ~kPadOd;
  put(pad_word(gpio), pads_[gpio]);
  const uint32_t overrides = 3u << kOutoverShift | 3u << kOeoverShift;
  set_ctrl(gpio, (ctrl_[gpio] & ~(kFuncselMask | overrides)) | kFuncselRio);
}

// The offset comes from comparing the pointer with out_: any other array is put at OE's offset, so
// only out_ and oe_ fit.
void Rp1Block::set_bit(uint32_t* bank_word, unsigned gpio, bool set) {
  const auto [bank, n] = place(gpio);
  bank_word[bank] = set ? bank_word[bank] | 1u << n : bank_word[bank] & ~(1u << n);
  const uint32_t offset = bank_word == out_ ? kRioOut : kRioOe;
  put(word_at(kRio, bank, offset), bank_word[bank]);
}

void Rp1Block::make_input(unsigned gpio) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  make_gpio(gpio);
  set_bit(oe_, gpio, false);
  // None of the helpers above settles, so the pad, CTRL and OE changes are settled together, once.
  settle_and_deliver(lock);
}

void Rp1Block::make_output(unsigned gpio) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  make_gpio(gpio);
  set_bit(oe_, gpio, true);
  settle_and_deliver(lock);
}

// Changes only the OUT bit: a pin that is not SYS_RIO with OE set keeps its level, but the bit is
// held and shows once the pin becomes an output.
void Rp1Block::drive(unsigned gpio, bool level) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  set_bit(out_, gpio, level);
  settle_and_deliver(lock);
}

void Rp1Block::set_bias(unsigned gpio, uint32_t pull) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  pads_[gpio] = (pads_[gpio] & ~(kPadPue | kPadPde)) | (pull == kPullUp     ? kPadPue
                                                        : pull == kPullDown ? kPadPde
                                                                            : 0);
  put(pad_word(gpio), pads_[gpio]);
  settle_and_deliver(lock);
}

// The codes the library reports for a pin's function: SYS_RIO is input or output by its
// output enable, a0 ... a4 are the BCM283x's ALT0 ... ALT4 codes, a6 ... a8 follow on.
uint32_t Rp1Block::function(unsigned gpio) {
  // Indexed by FUNCSEL: FUNCSEL 4 gives 3, FUNCSEL 5 is handled before the table, and 9 up to 0x1f
  // give kNoFunction.
  static constexpr uint32_t kCodes[] = {4, 5, 6, 7, 3, 0, 8, 9, 10};
  static constexpr uint32_t kNoFunction = 11;
  if (gpio >= kPins) return kNoFunction;
  std::lock_guard lock(mutex_);
  const uint32_t funcsel = ctrl_[gpio] & kFuncselMask;
  if (funcsel == kFuncselRio) return direction_of(gpio) == Direction::output ? 1 : 0;
  return funcsel < std::size(kCodes) ? kCodes[funcsel] : kNoFunction;
}

uint32_t Rp1Block::pull(unsigned gpio) {
  if (gpio >= kPins) return kPullNone;
  std::lock_guard lock(mutex_);
  // Pull-down wins when both bits are set, as in settle, where both pulls read low.
  return pads_[gpio] & kPadPde ? kPullDown : pads_[gpio] & kPadPue ? kPullUp : kPullNone;
}

uint64_t Rp1Block::level_reads(unsigned gpio) const {
  return gpio < kPins ? level_reads_[place(gpio).bank].load(std::memory_order_relaxed) : 0;
}

// Reads the mapped words, not the private arrays, so it shows what the library loads.
Rp1Words Rp1Block::registers(unsigned gpio) {
  if (gpio >= kPins) return {};
  std::lock_guard lock(mutex_);
  const auto [bank, n] = place(gpio);
  return {word(ctrl_word(gpio)),
          word(status_word(gpio)),
          word(pad_word(gpio)),
          static_cast<bool>(word(word_at(kRio, bank, kRioOut)) >> n & 1),
          static_cast<bool>(word(word_at(kRio, bank, kRioOe)) >> n & 1),
          static_cast<bool>(word(word_at(kRio, bank, kRioSyncIn)) >> n & 1)};
}

}  // namespace pinwork::sim
