#pragma once

// The interrupt service's part in the library exit.

namespace pinwork::bus {

// Clears run_flag and int_enable of every record still served, as a release would,
// before the exit stops and joins the threads.
void clear_interrupt_run_flags();

}  // namespace pinwork::bus
