#pragma once

// The registry of interrupt service threads, for the library exit.

namespace pinwork::bus {

// Asks every service thread to stop and joins it (except the calling thread's own).
void stop_interrupt_threads();

}  // namespace pinwork::bus
