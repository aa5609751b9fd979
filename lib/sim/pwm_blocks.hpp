#pragma once

// The simulated PWM block and the clock manager page with the PWM clock.

#include <cstdint>
#include <mutex>

#include "sim/board.hpp"

namespace pinwork::sim {

// PWM registers keep what is written, except PWMSTA. Its flags report FIFO and DMA
// conditions this model does not have, so none is ever raised and it reads 0; the bits
// written to clear flags do not stick.
class PwmBlock : public RegisterBlock {
 public:
  PwmBlock();
  void on_store(uint32_t index, uint32_t value) override;
  bool mappable() const override;
};

// Every clock-manager register needs the password 0x5A in bits 24 to 31: a write without
// it is ignored. The PWM clock's busy bit (7) follows its enable bit (4) at once, or
// stays set while the stuck-busy fault is on.
class ClockBlock : public RegisterBlock {
 public:
  static constexpr uint32_t kPwmCtl = 40, kPwmDiv = 41;
  void on_store(uint32_t index, uint32_t value) override;
  bool mappable() const override;

 private:
  std::mutex mutex_;
  uint32_t accepted_[1024] = {};
};

}  // namespace pinwork::sim
