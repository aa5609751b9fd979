#pragma once

// A descriptor the library holds: closed through the seam when the owner goes out of
// scope, movable, never copied. release() hands the number to a caller that keeps it
// elsewhere (a record's public int field).

#include <utility>

#include "base/os.hpp"

namespace pinwork::os {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // Gives up ownership; the caller closes the number.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes the held descriptor (if any) and takes fd; the result of that close. Taking
  // the number it already holds keeps it open: closing it would leave a dead number held.
  int reset(int fd = -1) {
    if (fd >= 0 && fd == fd_) return 0;
    const int old = std::exchange(fd_, fd);
    return old >= 0 ? os::close(old) : 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace pinwork::os
