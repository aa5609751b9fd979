#include "sim/rp1_pwm.hpp"

#include "sim/faults.hpp"

namespace pinwork::sim {

namespace {

// GLOBAL_CTRL at 0x000; CHAN_CTRL, RANGE, PHASE and DUTY of channel x at 0x014 + 16x on.
constexpr uint32_t kGlobalCtrl = 0x000, kFirstChannelWord = 0x014, kLastChannelWord = 0x050;

}  // namespace

void Rp1PwmBlock::on_store(uint32_t index, uint32_t) {
  const uint32_t byte_offset = index * 4;
  if (byte_offset == kGlobalCtrl ||
      (byte_offset >= kFirstChannelWord && byte_offset <= kLastChannelWord))
    return;
  unmodelled_.stored(byte_offset);
  __atomic_store_n(&words()[index], 0, __ATOMIC_RELAXED);
}

bool Rp1PwmBlock::mappable() const { return !mapping_fails(Area::rp1_pwm); }

}  // namespace pinwork::sim
