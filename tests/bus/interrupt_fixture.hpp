#pragma once

// The interrupt tests' fixture: a fresh board without the character device, and loads of
// the fields that service threads write.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "support/captured_stdout.hpp"
#include "support/eventually.hpp"
#include "support/stdin_pipe.hpp"

namespace pinwork::irqtest {

using testing_support::CapturedStdout;
using testing_support::eventually;
using testing_support::StdinPipe;

inline uint32_t load(const uint32_t& field) {
  return std::atomic_ref(const_cast<uint32_t&>(field)).load();
}
inline int32_t load(const int32_t& field) {
  return std::atomic_ref(const_cast<int32_t&>(field)).load();
}

// Every test starts on a fresh Pi 2 with an empty sysfs write journal, as a kernel
// without the GPIO character device, so installs take the sysfs path; the tests of the
// character device path bring the chip device back.
class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::set_missing("/dev/gpiochip0", true);
    sim::clear_sysfs_gpio_writes();
  }
};

}  // namespace pinwork::irqtest
