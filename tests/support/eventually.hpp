#pragma once

// Waits on a condition that another thread brings about, with a deadline generous enough
// for a loaded machine.

#include <chrono>
#include <functional>
#include <thread>

namespace pinwork::testing_support {

// Whether condition came to hold within ten seconds.
inline bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace pinwork::testing_support
