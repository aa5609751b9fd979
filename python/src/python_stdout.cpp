#include "python_stdout.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace pinwork::python {
namespace {

[[noreturn]] void raise_os_error() {
  PyErr_SetFromErrno(PyExc_OSError);
  throw py::error_already_set();
}

// Standard output goes into a temporary file while this lives. A file rather than a
// pipe: a long printout cannot fill it and block the printing thread.
class Diversion {
 public:
  Diversion() : sink_(std::tmpfile()) {
    if (sink_ == nullptr) raise_os_error();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0 || dup2(fileno(sink_), STDOUT_FILENO) < 0) {
      release();
      raise_os_error();
    }
  }
  Diversion(const Diversion&) = delete;
  Diversion& operator=(const Diversion&) = delete;
  ~Diversion() { release(); }

  // Ends the diversion and answers what was printed meanwhile.
  std::string printed() {
    std::fflush(stdout);
    restore();
    std::string text;
    std::rewind(sink_);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, sink_)) > 0) text.append(chunk, got);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  void release() {
    std::fflush(stdout);
    restore();
    if (sink_ != nullptr) std::fclose(sink_);
    sink_ = nullptr;
  }

  FILE* sink_;
  int saved_ = -1;
};

}  // namespace

void print_to_python_stdout(const std::function<void()>& print) {
  std::string text;
  {
    Diversion diversion;
    print();
    text = diversion.printed();
  }
  const py::object out = py::module_::import("sys").attr("stdout");
  if (text.empty() || out.is_none()) return;
  // Device answers may hold any byte; a stray one must not lose the rest of the printout.
  out.attr("write")(py::bytes(text).attr("decode")("utf-8", "replace"));
}

}  // namespace pinwork::python
