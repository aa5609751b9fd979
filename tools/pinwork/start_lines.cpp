/*
 * Sends standard error into an anonymous in-memory file before the library starts. Later it
 * restores the saved descriptor and either copies the held bytes back to standard error or drops
 * them. All state is the two plain descriptors, with held at -1 whenever nothing is held.
 */
#include "start_lines.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace pinwork::cli {

namespace {

// Plain integers: hold_start_lines runs before any constructor of this program.
int held = -1;
int saved_stderr = -1;

void copy_held_lines() {
  char bytes[4096];
  ::lseek(held, 0, SEEK_SET);
  ssize_t count;
  while ((count = ::read(held, bytes, sizeof bytes)) > 0) {
    for (ssize_t done = 0; done < count;) {
      const ssize_t written = ::write(STDERR_FILENO, bytes + done, count - done);
      if (written <= 0) return;
      done += written;
    }
  }
}

}  // namespace

void hold_start_lines() {
  held = ::memfd_create("pinwork-start-lines", MFD_CLOEXEC);
  if (held < 0) return;
  saved_stderr = ::dup(STDERR_FILENO);
  if (saved_stderr < 0 || ::dup2(held, STDERR_FILENO) < 0) {
    if (saved_stderr >= 0) ::close(saved_stderr);
    ::close(held);
    held = -1;
  }
}

void release_start_lines(bool show) {
  if (held < 0) return;
  ::dup2(saved_stderr, STDERR_FILENO);
  ::close(saved_stderr);
  if (show) copy_held_lines();
  ::close(held);
  held = -1;
}

}  // namespace pinwork::cli
