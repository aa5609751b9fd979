#pragma once

// Helpers for the interrupt tests: standard output collected while service threads
// write to it, standard input typed into, and waits on a condition with a generous
// deadline.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pinwork::irqtest {

// Redirects descriptor 1 into a file for the fixture's lifetime; text() reads what
// arrived so far, without ending the capture.
class StdoutFile {
 public:
  StdoutFile() {
    std::fflush(stdout);
    char name[] = "/tmp/pinwork-stdout-XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(file_, STDOUT_FILENO);
  }
  ~StdoutFile() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  std::string text() const {
    std::fflush(stdout);
    std::string content;
    char chunk[4096];
    ssize_t n;
    for (off_t at = 0; (n = ::pread(file_, chunk, sizeof chunk, at)) > 0; at += n)
      content.append(chunk, n);
    return content;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::string text_now = text(), line;
    for (char c : text_now) {
      if (c == '\n') {
        result.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return result;
  }
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (const auto& each : lines()) n += each == line;
    return n;
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

// Replaces standard input by a pipe for the fixture's lifetime; type() writes into it.
class StdinPipe {
 public:
  StdinPipe() {
    if (::pipe(pipe_) != 0) ADD_FAILURE() << "no pipe for standard input";
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(pipe_[0], STDIN_FILENO);
  }
  ~StdinPipe() {
    ::dup2(saved_, STDIN_FILENO);
    for (int fd : {saved_, pipe_[0], pipe_[1]}) ::close(fd);
  }
  bool type(const std::string& bytes) const {
    return ::write(pipe_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

// Waits until condition holds; false when it did not within ten seconds.
inline bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline uint32_t load(const uint32_t& field) {
  return std::atomic_ref(const_cast<uint32_t&>(field)).load();
}
inline int32_t load(const int32_t& field) {
  return std::atomic_ref(const_cast<int32_t&>(field)).load();
}

// Every test starts on a fresh Pi 2 with an empty sysfs write journal, as a kernel
// without the GPIO character device, so installs take the sysfs path; the tests of the
// character device path bring the chip device back.
class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim::restart("pi2b"));
    sim::set_missing("/dev/gpiochip0", true);
    sim::clear_sysfs_gpio_writes();
  }
};

}  // namespace pinwork::irqtest
