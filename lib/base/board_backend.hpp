#pragma once

// The far side of the seam: a simulated board that answers for its own paths and
// descriptors. At most one is installed; with none, every call reaches the operating
// system. Each answer is empty for "not the board's" (the host answers then), and
// otherwise follows the C library: -1 or MAP_FAILED with errno on failure.

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pinwork::os {

class BoardBackend {
 public:
  virtual ~BoardBackend() = default;

  virtual std::optional<int> open(const std::string& path, int flags) = 0;
  virtual std::optional<int> close(int fd) = 0;
  virtual std::optional<ssize_t> read(int fd, void* buf, size_t count) = 0;
  virtual std::optional<ssize_t> write(int fd, const void* buf, size_t count) = 0;
  virtual std::optional<off_t> lseek(int fd, off_t offset, int whence) = 0;
  virtual std::optional<int> ioctl(int fd, unsigned long request, void* arg) = 0;
  // Waits on the board's descriptors and the host's alike.
  virtual int poll(struct pollfd* fds, nfds_t nfds, int timeout_ms) = 0;
  virtual std::optional<void*> map_pages(int fd, uint32_t first_page, uint32_t page_count) = 0;
  virtual std::optional<bool> is_character_device(int fd) = 0;
  // The board has no links, so one answer serves exists and link_exists.
  virtual std::optional<bool> exists(const std::string& path) = 0;
  virtual std::optional<std::vector<std::string>> list_dir(const std::string& path) = 0;
  // The exit code of a board tool that answers argv[0].
  virtual std::optional<int> run(const std::vector<std::string>& argv, std::string& output) = 0;

  // A library store into, or load from, pages the board mapped.
  virtual void register_stored(volatile uint32_t* address, uint32_t value) = 0;
  virtual void register_loading(const volatile uint32_t* address) = 0;
};

// Installs board (nullptr: the host again). The board object must outlive every call
// that may still reach it: a never-destroyed object.
void install_board(BoardBackend* board);
BoardBackend* installed_board();

}  // namespace pinwork::os
