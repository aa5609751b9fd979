#pragma once

// The interrupt service's plain lines, sent where set_thread_output says.

#include <string>

#include "core/thread_output.hpp"

namespace pinwork::bus {

inline void put_line(const std::string& text) { core::thread_line(text); }

}  // namespace pinwork::bus
