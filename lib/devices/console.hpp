#pragma once

// Plain output for a user at a terminal, flushed at once so that it interleaves
// correctly with the pin activity it describes.

#include <cstdio>
#include <string>

namespace pinwork::devices {

inline void write_out(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

inline void write_line(const std::string& text) { write_out(text + "\n"); }

}  // namespace pinwork::devices
