#pragma once

// Standard output collected while library threads write to it. A file, not a pipe, takes
// it: a writer never blocks on a full pipe that the test is not reading yet.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/eventually.hpp"
#include "support/text_lines.hpp"

namespace pinwork::testing_support {

class CapturedStdout {
 public:
  CapturedStdout() {
    std::fflush(stdout);
    char name[] = "/tmp/pinwork-stdout-XXXXXX";
    file_ = ::mkostemp(name, O_CLOEXEC);
    ::unlink(name);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(file_, STDOUT_FILENO);
  }
  ~CapturedStdout() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Everything written so far; the capture goes on.
  std::string text() const {
    std::fflush(stdout);
    std::string content;
    char chunk[4096];
    ssize_t n;
    for (off_t at = 0; (n = ::pread(file_, chunk, sizeof chunk, at)) > 0; at += n)
      content.append(chunk, static_cast<size_t>(n));
    return content;
  }
  std::vector<std::string> lines() const { return lines_of(text()); }
  // How many whole lines equal line.
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (const auto& each : lines()) n += each == line;
    return n;
  }
  // Whether the output came to hold part within ten seconds.
  bool wait_for(const std::string& part) const {
    return eventually([&] { return text().find(part) != std::string::npos; });
  }

 private:
  int file_ = -1;
  int saved_ = -1;
};

}  // namespace pinwork::testing_support
