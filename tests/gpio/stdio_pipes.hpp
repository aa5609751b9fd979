#pragma once

// Standard output into a pipe that a test reads while library threads write, and
// standard input fed from a text, so tests wait on lines instead of sleeping.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace pinwork::testing_support {

class StdoutPipe {
 public:
  StdoutPipe() {
    std::fflush(stdout);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read_end_ = fds[0];
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
  }
  ~StdoutPipe() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(read_end_);
  }
  StdoutPipe(const StdoutPipe&) = delete;
  StdoutPipe& operator=(const StdoutPipe&) = delete;

  // Reads until the output holds text (true) or timeout_ms passed (false).
  bool wait_for(const std::string& text, int timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (buffer_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  // Everything written so far.
  std::string text() {
    std::fflush(stdout);
    while (read_some(0)) {
    }
    return buffer_;
  }

 private:
  bool read_some(int timeout_ms) {
    pollfd wait{read_end_, POLLIN, 0};
    if (::poll(&wait, 1, timeout_ms) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::read(read_end_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int read_end_ = -1;
  int saved_ = -1;
  std::string buffer_;
};

class StdinFeed {
 public:
  explicit StdinFeed(const std::string& text) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    [[maybe_unused]] auto n = ::write(fds[1], text.data(), text.size());
    ::close(fds[1]);
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  ~StdinFeed() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StdinFeed(const StdinFeed&) = delete;
  StdinFeed& operator=(const StdinFeed&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace pinwork::testing_support
