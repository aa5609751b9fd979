#pragma once

// The errno a kernel file answers with, asked through the library's own file access: on
// a simulated board its model answers, on a board the kernel does.

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "base/os.hpp"

namespace pinwork::testing_support {

// The errno of an open, 0 when it succeeded (the descriptor is closed again).
inline int open_error(const std::string& path, int flags) {
  const int fd = os::open(path.c_str(), flags | O_NONBLOCK);
  if (fd < 0) return errno;
  os::close(fd);
  return 0;
}

// The errno of one write of text to path opened write-only, 0 when all of it was taken.
inline int write_error(const std::string& path, const std::string& text) {
  const int fd = os::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) return errno;
  const ssize_t written = os::write(fd, text.data(), text.size());
  const int error = written < 0 ? errno : 0;
  os::close(fd);
  return error;
}

inline std::string read_text(const std::string& path) {
  std::string text;
  return os::read_file(path, text) ? text : "unreadable";
}

}  // namespace pinwork::testing_support
