/*
 * Turns each sampled quadrature state into a step of the encoder counter. It updates the counter
 * and cycle count that readers load atomically, and the step history only the sampling thread
 * keeps.
 */
#include "base/shared_field.hpp"
#include "devices/encoder_slot.hpp"

namespace pinwork::devices {

void count_step(ENC_struct_t& slot) {
  slot.delta = 0;
  if (slot.seq == slot.seq_old) return;
  // This takes the difference modulo 4 into 0 to 3. For example, seq 0 after seq_old 3 gives (-3 %
  // 4 + 4) % 4 = 1, a step forward.
  const int32_t d = ((slot.seq - slot.seq_old) % 4 + 4) % 4;
  if (d == 1)
    slot.delta = 1;
  else if (d == 3)
    slot.delta = -1;
  else  // a state was skipped: assume the direction of the last step
    slot.delta = slot.delta_old < 0 ? -2 : 2;

  const uint32_t range = base::load_shared(slot.counter_range);
  const int64_t moved = static_cast<int64_t>(base::load_shared(slot.counter)) + slot.delta;
  uint32_t next;
  if (slot.limit) {
    const int64_t max_count = static_cast<int64_t>(range) - 1;
    next = static_cast<uint32_t>(moved < 0 ? 0 : (moved > max_count ? max_count : moved));
  } else {
    // Without limit the counter wraps around. For example, counter 0 with delta -1 and range 1025
    // gives 1024.
    next = static_cast<uint32_t>(((moved % range) + range) % range);
  }
  base::store_shared(slot.counter, next);
  // cycles is the number of whole counts of steps. For example, counter 10 with steps 4 gives 2.
  base::store_shared(slot.cycles, next / slot.steps);
  slot.delta_old = slot.delta;
  slot.seq_old = slot.seq;
}

}  // namespace pinwork::devices
