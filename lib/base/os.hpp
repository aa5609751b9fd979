#pragma once

// The seam to the operating system. Every hardware-facing call of the library goes
// through here: on a real board it forwards to the C library, with a simulated board
// active it answers for the board's own paths (kernel files, /dev/mem, sysfs GPIO,
// i2c-dev, spidev, RTC, usbfs). Results and errno follow the C library; messages are
// the caller's business.

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pinwork::os {

// True when the library runs on the boards' processor: built for ARM, or on a simulated
// board, which answers as its own ARM processor.
bool runs_on_arm();

int open(const char* path, int flags, mode_t mode = 0);
int close(int fd);
ssize_t read(int fd, void* buf, size_t count);
ssize_t write(int fd, const void* buf, size_t count);
off_t lseek(int fd, off_t offset, int whence);
int ioctl(int fd, unsigned long request, void* arg);
int poll(struct pollfd* fds, nfds_t nfds, int timeout_ms);

// Maps page_count 4096-byte pages of fd from a page-numbered offset on; MAP_FAILED with
// errno on failure. Nothing unmaps them: they stay until the process ends.
void* map_pages(int fd, uint32_t first_page, uint32_t page_count);
// The same for one page.
void* map_page(int fd, uint32_t page);

// True when fd is open on a character device (fstat's S_ISCHR).
bool is_character_device(int fd);

// True when something exists at path (device files included).
bool exists(const std::string& path);
// Like exists, but a symbolic link counts itself, also when its target is gone.
bool link_exists(const std::string& path);
// Reads a whole file; false with errno when it cannot be read.
bool read_file(const std::string& path, std::string& content);
// Names of the entries of a directory (without "." and ".."); empty when it cannot be read.
std::vector<std::string> list_dir(const std::string& path);

// Runs argv[0] with its arguments (no shell unless argv names one); standard input is
// empty, standard error goes to the null device, standard output is collected. Returns
// the wait status, or -1 with errno when the program could not be started. A simulated
// board answers for the board tools it models (udevadm).
int run(const std::vector<std::string>& argv, std::string& output);

}  // namespace pinwork::os
