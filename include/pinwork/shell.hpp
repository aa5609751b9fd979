#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

/// Runs cmdline through /bin/sh, fills output with its standard output lines, returns the wait
/// status.
PINWORK_API int32_t call_external_prog(const std::string& cmdline, StringList& output);
/// Sets a serial line's speed from "device@speed" (9600 when no speed converts).
PINWORK_API void Set_stty_speed(const std::string& device_at_speed);

}  // namespace pinwork
