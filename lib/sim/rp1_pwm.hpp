#pragma once

// The simulated RP1 PWM0 block: GLOBAL_CTRL and each of the four channels' CHAN_CTRL,
// RANGE, PHASE and DUTY keep what is written; no waveform is generated.

#include <cstdint>

#include "sim/board.hpp"
#include "sim/unmodelled_words.hpp"

namespace pinwork::sim {

class Rp1PwmBlock : public RegisterBlock {
 public:
  void on_store(uint32_t index, uint32_t value) override;
  bool mappable() const override;

 private:
  UnmodelledWords unmodelled_{"RP1 PWM0"};
};

}  // namespace pinwork::sim
