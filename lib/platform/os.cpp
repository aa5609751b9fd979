#include "platform/os.hpp"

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

#include "platform/regs.hpp"
#include "platform/sim/board.hpp"
#include "platform/unique_fd.hpp"

extern char** environ;

namespace pinwork::os {

namespace {

// Board calls answer -errno; the seam turns that into the C library's -1 and errno.
template <class T>
T from_board(T result) {
  if (result < 0) {
    errno = static_cast<int>(-result);
    return -1;
  }
  return result;
}

std::shared_ptr<sim::OpenFile> board_file(int fd) {
  return sim::g_active ? sim::file_of(fd) : nullptr;
}

sim::Board* board_for(const std::string& path) {
  sim::Board* board = sim::current();
  return board && sim::Board::owns(path) ? board : nullptr;
}

}  // namespace

void choose_board_from_environment() { sim::choose_from_environment(); }

bool runs_on_arm() {
#if defined(__arm__) || defined(__aarch64__)
  return true;
#else
  return sim::active();
#endif
}

int open(const char* path, int flags, mode_t mode) {
  if (sim::Board* board = board_for(path)) return from_board(sim::open_file(*board, path, flags));
  return ::open(path, flags, mode);
}

int close(int fd) {
  if (board_file(fd)) return from_board(sim::close_file(fd));
  return ::close(fd);
}

ssize_t read(int fd, void* buf, size_t count) {
  if (auto file = board_file(fd)) {
    if (!file->node) return from_board<ssize_t>(-EIO);
    if ((file->flags & O_ACCMODE) == O_WRONLY) return from_board<ssize_t>(-EBADF);
    return from_board(file->node->read(*file, buf, count));
  }
  return ::read(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (auto file = board_file(fd)) {
    if (!file->node) return from_board<ssize_t>(-EIO);
    if ((file->flags & O_ACCMODE) == O_RDONLY) return from_board<ssize_t>(-EBADF);
    return from_board(file->node->write(*file, buf, count));
  }
  return ::write(fd, buf, count);
}

off_t lseek(int fd, off_t offset, int whence) {
  if (auto file = board_file(fd)) {
    if (whence == SEEK_SET)
      file->position = offset;
    else if (whence == SEEK_CUR)
      file->position += offset;
    else
      return from_board<off_t>(-EINVAL);
    return file->position;
  }
  return ::lseek(fd, offset, whence);
}

int ioctl(int fd, unsigned long request, void* arg) {
  if (auto file = board_file(fd)) {
    if (!file->node) return from_board(-EIO);
    return from_board(file->node->ioctl(*file, request, arg));
  }
  return ::ioctl(fd, request, arg);
}

int poll(struct pollfd* fds, nfds_t nfds, int timeout_ms) {
  if (!sim::g_active) return ::poll(fds, nfds, timeout_ms);
  // A board file waits on its eventfd, which its model wakes when the file may be ready;
  // the model's ready() has the last word, so a stale wake never reads as an event.
  std::vector<std::shared_ptr<sim::OpenFile>> files(nfds);
  std::vector<struct pollfd> waits(fds, fds + nfds);
  for (nfds_t i = 0; i < nfds; ++i) {
    files[i] = sim::file_of(fds[i].fd);
    if (files[i]) waits[i].events = POLLIN;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto remaining_ms = [&] {
    if (timeout_ms < 0) return -1;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
  };
  for (;;) {
    int count = 0;
    for (nfds_t i = 0; i < nfds; ++i) {
      fds[i].revents = 0;
      if (!files[i]) continue;
      fds[i].revents = files[i]->node ? files[i]->node->ready(*files[i], fds[i].events) : POLLERR;
      if (fds[i].revents) ++count;
    }
    // With a board file ready, the host descriptors are only looked at, not waited for.
    int result = ::poll(waits.data(), nfds, count ? 0 : remaining_ms());
    if (result < 0) return count ? count : result;
    for (nfds_t i = 0; i < nfds; ++i) {
      if (files[i]) {
        if (waits[i].revents & POLLIN) files[i]->clear_wake();
      } else if ((fds[i].revents = waits[i].revents)) {
        ++count;
      }
    }
    if (count || result == 0) return count;
    // Only board files woke: their models decide at the top of the loop.
  }
}

void* map_pages(int fd, uint32_t first_page, uint32_t page_count) {
  if (auto file = board_file(fd)) {
    sim::Board* board = sim::current();
    const sim::Mapping mapping =
        board ? board->block_for_mapping(file->path, first_page, page_count) : sim::Mapping{};
    if (!file->node || !mapping.block || !mapping.block->mappable()) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    // A shared writable mapping needs a descriptor open for writing.
    if ((file->flags & O_ACCMODE) != O_RDWR) {
      errno = EACCES;
      return MAP_FAILED;
    }
    return const_cast<uint32_t*>(mapping.block->words() + mapping.first_word);
  }
  // A 64-bit offset also on 32-bit kernels: the BCM2711's bases lie at 0xFE000000 and
  // the Pi 5's I/O chip above 4 GB, past a signed 32-bit off_t.
  return ::mmap64(nullptr, size_t{page_count} * 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                  static_cast<off64_t>(first_page) * 4096);
}

void* map_page(int fd, uint32_t page) { return map_pages(fd, page, 1); }

bool is_character_device(int fd) {
  // The board's nodes under /dev are all character devices; its sysfs files are not.
  if (auto file = board_file(fd)) return file->path.rfind("/dev/", 0) == 0;
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode);
}

bool exists(const std::string& path) {
  if (sim::Board* board = board_for(path)) return board->find(path) != nullptr;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool link_exists(const std::string& path) {
  if (sim::Board* board = board_for(path)) return board->find(path) != nullptr;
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
  sim::Board* board = sim::current();
  if (board && sim::Board::owns_listing(path)) return board->list(path);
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
  if (sim::Board* board = sim::current())
    if (auto tool = board->tool(argv[0])) return W_EXITCODE(tool(argv, output) & 0xFF, 0);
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
