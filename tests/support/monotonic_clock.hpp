#pragma once

// The monotonic clock the kernel and the library stamp edges with.

#include <time.h>

#include <cstdint>

namespace pinwork::testing_support {

inline int64_t monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace pinwork::testing_support
