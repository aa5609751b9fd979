#pragma once

// Standard input replaced by a pipe for the object's lifetime.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace pinwork::testing_support {

class StdinPipe {
 public:
  // An input that stays open: type() writes into it while the object lives.
  StdinPipe() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe for standard input";
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(pipe_[0], STDIN_FILENO);
  }
  // An input that holds text and then ends.
  explicit StdinPipe(const std::string& text) : StdinPipe() {
    if (!type(text)) ADD_FAILURE() << "standard input not written";
    ::close(pipe_[1]);
    pipe_[1] = -1;
  }
  ~StdinPipe() {
    ::dup2(saved_, STDIN_FILENO);
    for (int fd : {saved_, pipe_[0], pipe_[1]})
      if (fd >= 0) ::close(fd);
  }
  StdinPipe(const StdinPipe&) = delete;
  StdinPipe& operator=(const StdinPipe&) = delete;

  bool type(const std::string& bytes) const {
    return ::write(pipe_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

}  // namespace pinwork::testing_support
