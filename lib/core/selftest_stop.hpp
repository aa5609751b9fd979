#pragma once

#include <cstdint>

namespace pinwork::core {

// Sleeps like wait_milliseconds, in slices so that a stop of the self-tests is noticed
// within a tenth of a second; false when the wait ended for a stop.
bool selftest_wait(uint32_t milliseconds);

}  // namespace pinwork::core
