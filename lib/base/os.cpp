#include "base/os.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>

#include "base/board_backend.hpp"
#include "base/unique_fd.hpp"

extern char** environ;

namespace pinwork::os {

bool runs_on_arm() {
#if defined(__arm__) || defined(__aarch64__)
  return true;
#else
  return installed_board() != nullptr;
#endif
}

int open(const char* path, int flags, mode_t mode) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->open(path, flags)) return *answer;
  return ::open(path, flags, mode);
}

int close(int fd) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->close(fd)) return *answer;
  return ::close(fd);
}

ssize_t read(int fd, void* buf, size_t count) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->read(fd, buf, count)) return *answer;
  return ::read(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->write(fd, buf, count)) return *answer;
  return ::write(fd, buf, count);
}

off_t lseek(int fd, off_t offset, int whence) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->lseek(fd, offset, whence)) return *answer;
  return ::lseek(fd, offset, whence);
}

int ioctl(int fd, unsigned long request, void* arg) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->ioctl(fd, request, arg)) return *answer;
  return ::ioctl(fd, request, arg);
}

int poll(struct pollfd* fds, nfds_t nfds, int timeout_ms) {
  if (BoardBackend* board = installed_board()) return board->poll(fds, nfds, timeout_ms);
  return ::poll(fds, nfds, timeout_ms);
}

void* map_pages(int fd, uint32_t first_page, uint32_t page_count) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->map_pages(fd, first_page, page_count)) return *answer;
  // A 64-bit offset also on 32-bit kernels: the BCM2711's bases lie at 0xFE000000 and
  // the Pi 5's I/O chip above 4 GB, past a signed 32-bit off_t.
  return ::mmap64(nullptr, size_t{page_count} * 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                  static_cast<off64_t>(first_page) * 4096);
}

void* map_page(int fd, uint32_t page) { return map_pages(fd, page, 1); }

bool is_character_device(int fd) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->is_character_device(fd)) return *answer;
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

bool exists(const std::string& path) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->exists(path)) return *answer;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool link_exists(const std::string& path) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->exists(path)) return *answer;
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool read_file(const std::string& path, std::string& content) {
  content.clear();
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd.get(), chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<size_t>(n));
  const int saved = errno;
  fd.reset();
  errno = saved;
  return n == 0;
}

std::vector<std::string> list_dir(const std::string& path) {
  if (BoardBackend* board = installed_board())
    if (auto answer = board->list_dir(path)) return *std::move(answer);
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

namespace {

// Starts argv with standard output into pipe_end, standard input and error on /dev/null,
// and a clean signal state whatever the calling thread blocks or the application ignores
// (an ignored SIGPIPE would change how pipelines end). 0 or the spawn's error number.
int spawn_into(const std::vector<std::string>& argv, int pipe_end, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_end, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// Appends what is in the pipe now, without waiting for more.
void drain(int pipe, std::string& output, char* chunk, size_t size) {
  ::fcntl(pipe, F_SETFL, O_NONBLOCK);
  ssize_t n;
  while ((n = ::read(pipe, chunk, size)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output.append(chunk, static_cast<size_t>(n));
}

// The child's end finishes the collection, not the pipe's: a program the command left
// running in the background may keep the pipe open. Without pidfd (old kernels) the
// pipe's end of file has to do.
void collect_output(int pipe, pid_t pid, std::string& output) {
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  struct pollfd waits[2] = {{pipe, POLLIN, 0}, {pidfd.get(), POLLIN, 0}};
  char chunk[65536];
  for (bool open = true; open;) {
    if (::poll(waits, pidfd ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[0].revents) {
      ssize_t n = ::read(pipe, chunk, sizeof chunk);
      if (n > 0)
        output.append(chunk, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        open = false;
    } else if (waits[1].revents) {
      // Everything the child wrote is in the pipe now.
      drain(pipe, output, chunk, sizeof chunk);
      open = false;
    }
  }
}

}  // namespace

int run(const std::vector<std::string>& argv, std::string& output) {
  output.clear();
  if (argv.empty()) {
    errno = EINVAL;
    return -1;
  }
  // A simulated board answers for its own tools, as the real board's would.
  if (BoardBackend* board = installed_board())
    if (auto exit_code = board->run(argv, output)) return W_EXITCODE(*exit_code & 0xFF, 0);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  UniqueFd reading(ends[0]), writing(ends[1]);
  pid_t pid;
  const int spawned = spawn_into(argv, writing.get(), pid);
  writing.reset();
  if (spawned != 0) {
    errno = spawned;
    return -1;
  }
  collect_output(reading.get(), pid, output);
  reading.reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace pinwork::os
