#pragma once

// The plain lines of the library's threads (interrupt service, software PWM), sent where
// set_thread_output says: standard output by default, the log, or nowhere.

#include <string>

namespace pinwork::core {

// Writes one line in a single stdio call (so lines of several threads never mix) and
// flushes it, or logs or drops it.
void thread_line(const std::string& text);

}  // namespace pinwork::core
