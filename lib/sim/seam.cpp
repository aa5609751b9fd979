#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "base/board_backend.hpp"
#include "sim/board.hpp"

namespace pinwork::sim {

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

Board* board_for(const std::string& path) {
  Board* board = current();
  return board && Board::owns(path) ? board : nullptr;
}

// The active board's answers to the seam.
class BoardSeam final : public os::BoardBackend {
 public:
  std::optional<int> open(const std::string& path, int flags) override {
    if (Board* board = board_for(path)) return from_board(open_file(*board, path, flags));
    return std::nullopt;
  }

  std::optional<int> close(int fd) override {
    if (!file_of(fd)) return std::nullopt;
    return from_board(close_file(fd));
  }

  std::optional<ssize_t> read(int fd, void* buf, size_t count) override {
    auto file = file_of(fd);
    if (!file) return std::nullopt;
    if (!file->node) return from_board<ssize_t>(-EIO);
    if ((file->flags & O_ACCMODE) == O_WRONLY) return from_board<ssize_t>(-EBADF);
    return from_board(file->node->read(*file, buf, count));
  }

  std::optional<ssize_t> write(int fd, const void* buf, size_t count) override {
    auto file = file_of(fd);
    if (!file) return std::nullopt;
    if (!file->node) return from_board<ssize_t>(-EIO);
    if ((file->flags & O_ACCMODE) == O_RDONLY) return from_board<ssize_t>(-EBADF);
    return from_board(file->node->write(*file, buf, count));
  }

  std::optional<off_t> lseek(int fd, off_t offset, int whence) override {
    auto file = file_of(fd);
    if (!file) return std::nullopt;
    if (whence == SEEK_SET)
      file->position = offset;
    else if (whence == SEEK_CUR)
      file->position += offset;
    else
      return from_board<off_t>(-EINVAL);
    return file->position;
  }

  std::optional<int> ioctl(int fd, unsigned long request, void* arg) override {
    auto file = file_of(fd);
    if (!file) return std::nullopt;
    if (!file->node) return from_board(-EIO);
    return from_board(file->node->ioctl(*file, request, arg));
  }

  int poll(struct pollfd* fds, nfds_t nfds, int timeout_ms) override;

  std::optional<void*> map_pages(int fd, uint32_t first_page, uint32_t page_count) override {
    auto file = file_of(fd);
    if (!file) return std::nullopt;
    Board* board = current();
    const Mapping mapping =
        board ? board->block_for_mapping(file->path, first_page, page_count) : Mapping{};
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

  std::optional<bool> is_character_device(int fd) override {
    // The board's nodes under /dev are all character devices; its sysfs files are not.
    if (auto file = file_of(fd)) return file->path.rfind("/dev/", 0) == 0;
    return std::nullopt;
  }

  std::optional<bool> exists(const std::string& path) override {
    if (Board* board = board_for(path)) return board->find(path) != nullptr;
    return std::nullopt;
  }

  std::optional<std::vector<std::string>> list_dir(const std::string& path) override {
    Board* board = current();
    if (board && Board::owns_listing(path)) return board->list(path);
    return std::nullopt;
  }

  std::optional<int> run(const std::vector<std::string>& argv, std::string& output) override {
    // A simulated board answers for its own tools, as the real board's would.
    if (Board* board = current())
      if (auto tool = board->tool(argv[0])) return tool(argv, output);
    return std::nullopt;
  }

  void register_stored(volatile uint32_t* address, uint32_t value) override {
    Board* board = current();
    RegisterBlock* block = board ? board->block_containing(address) : nullptr;
    if (block) block->on_store(static_cast<uint32_t>(address - block->words()), value);
  }

  void register_loading(const volatile uint32_t* address) override {
    Board* board = current();
    RegisterBlock* block = board ? board->block_containing(address) : nullptr;
    if (block) block->on_load(static_cast<uint32_t>(address - block->words()));
  }
};

int BoardSeam::poll(struct pollfd* fds, nfds_t nfds, int timeout_ms) {
  // A board file waits on its eventfd, which its model wakes when the file may be ready;
  // the model's ready() has the last word, so a stale wake never reads as an event.
  std::vector<std::shared_ptr<OpenFile>> files(nfds);
  std::vector<struct pollfd> waits(fds, fds + nfds);
  for (nfds_t i = 0; i < nfds; ++i) {
    files[i] = file_of(fds[i].fd);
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

}  // namespace

os::BoardBackend& board_seam() {
  static auto* seam = new BoardSeam;
  return *seam;
}

}  // namespace pinwork::sim
