#pragma once

// Stores to words a register model does not know: each word is logged once, as a warning,
// and the store has no effect.

#include <cstdint>
#include <mutex>
#include <pinwork/pinwork.hpp>
#include <set>
#include <string>

namespace pinwork::sim {

class UnmodelledWords {
 public:
  // chip names the block in the log line ("RP1", "RP1 PWM0").
  explicit UnmodelledWords(std::string chip) : chip_(std::move(chip)) {}

  void stored(uint32_t byte_offset) {
    {
      std::lock_guard lock(mutex_);
      if (!logged_.insert(byte_offset).second) return;
    }
    LOG_Line(Log_WARNING,
             "sim: " + chip_ + " store to unmodelled word 0x" + Num2Hex(byte_offset, 5));
  }

 private:
  const std::string chip_;
  std::mutex mutex_;
  std::set<uint32_t> logged_;
};

}  // namespace pinwork::sim
