/*
 * Implements the simulated board: a path table of Nodes with prefix resolvers, hidden paths and
 * injected open errors; a page map of RegisterBlocks reached through /dev/mem or windowed devices;
 * and a process-wide table of open files keyed by eventfd numbers. open_file looks a path up with
 * Board::find, checks injected errors and the access mode, then lets the node accept or refuse
 * through its opened hook. close_file removes the entry, runs the node's closed hook and closes
 * the eventfd. activate swaps the process's board and detaches open files from the old board's
 * nodes.
 */
#include "sim/board.hpp"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "base/board_backend.hpp"

namespace pinwork::sim {

namespace {

// Never destroyed: the library exit still reaches the board at process end.
std::unique_ptr<Board>& board_slot() {
  static auto* slot = new std::unique_ptr<Board>;
  return *slot;
}

struct FileTable {
  std::mutex mutex;
  std::map<int, std::shared_ptr<OpenFile>> files;
};

FileTable& file_table() {
  // Leaked on purpose, like the board slot, so the table is never destroyed at exit.
  static auto* table = new FileTable;
  return *table;
}

// owns() matches these as plain string prefixes, so "/dev/i2c-" covers every bus number and
// "/dev/rtc" also covers "/dev/rtc0".
constexpr const char* kBoardPrefixes[] = {
    "/proc/cpuinfo",     "/sys/devices/system/cpu/",
    "/dev/mem",          "/sys/class/gpio",
    "/dev/i2c-",         "/dev/spidev",
    "/dev/rtc",          "/dev/bus/usb/",
    "/proc/device-tree", "/dev/gpiomem",
    "/dev/gpiochip",     "/sys/bus/platform/drivers/pwm-rp1",
};

}  // namespace

void OpenFile::wake() const {
  uint64_t one = 1;
  // An eventfd write adds 1 to its counter, which makes the descriptor readable to poll().
  [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
}

void OpenFile::clear_wake() const {
  uint64_t count;
  // Reading an eventfd returns its counter and resets it to zero, so poll() stops reporting the
  // descriptor readable. Because of EFD_NONBLOCK, reading a zero counter fails instead of
  // blocking.
  [[maybe_unused]] auto n = ::read(fd, &count, sizeof count);
}

ssize_t TextNode::read(OpenFile& file, void* buf, size_t count) {
  // A read at or past the end returns 0. For example, 5 bytes of content at position 3 with count
  // 10 copies 2 bytes and moves the position to 5.
  if (file.position >= static_cast<off_t>(content_.size())) return 0;
  size_t n = std::min(count, content_.size() - static_cast<size_t>(file.position));
  std::memcpy(buf, content_.data() + file.position, n);
  file.position += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

RegisterBlock::RegisterBlock(uint32_t pages)
    : pages_(pages), words_(new (std::align_val_t{4096}) uint32_t[size_t{pages} * 1024]()) {}

RegisterBlock::~RegisterBlock() {
  ::operator delete[](const_cast<uint32_t*>(words_), std::align_val_t{4096});
}

Board::Board(const BoardFiles& files) : files_(files) {
  // procfs lets root open cpuinfo for writing; the write itself fails.
  if (files.cpuinfo_readable)
    add_node("/proc/cpuinfo", std::make_shared<TextNode>(files.cpuinfo, Access::any));
  const std::string freq_dir = "/sys/devices/system/cpu/cpu0/cpufreq/";
  const std::pair<const char*, const std::string*> freqs[] = {
      {"cpuinfo_min_freq", &files.min_freq},
      {"cpuinfo_cur_freq", &files.cur_freq},
      {"cpuinfo_max_freq", &files.max_freq}};
  // A frequency file exists only when its value is non-empty, and it gets a trailing newline.
  for (const auto& [name, value] : freqs)
    if (!value->empty()) add_node(freq_dir + name, std::make_shared<TextNode>(*value + "\n"));
  // Without a readable cpuinfo the board stops here: it gets no device tree, no expander chip and
  // no models.
  if (!files.cpuinfo_readable) return;
  add_device_tree();
  add_expander_chip();
  install_models(*this);
}

void Board::add_device_tree() {
  for (const auto& [path, bytes] : files_.device_tree)
    add_node("/proc/device-tree/" + path, std::make_shared<TextNode>(bytes));
}

// The firmware's expander drives the LEDs and power lines of the boards that have one; it
// is a second gpiochip, so the SoC's chip must be told apart by its label.
void Board::add_expander_chip() {
  // A negative base means the board has no expander.
  if (files_.expander_base < 0) return;
  const std::string chip = "/sys/class/gpio/gpiochip" + std::to_string(files_.expander_base);
  add_node(chip + "/base", std::make_shared<TextNode>(std::to_string(files_.expander_base) + "\n"));
  add_node(chip + "/label", std::make_shared<TextNode>("raspberrypi-exp-gpio\n"));
  add_node(chip + "/ngpio", std::make_shared<TextNode>("8\n"));
}

Board::~Board() = default;

bool Board::owns(const std::string& path) {
  for (const char* prefix : kBoardPrefixes)
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

bool Board::owns_listing(const std::string& path) {
  return owns(path) || path == "/dev" || path == "/dev/";
}

void Board::add_node(const std::string& path, std::shared_ptr<Node> node) {
  std::lock_guard lock(mutex_);
  nodes_[path] = std::move(node);
}

void Board::remove_node(const std::string& path) {
  std::lock_guard lock(mutex_);
  nodes_.erase(path);
}

void Board::add_resolver(const std::string& prefix,
                         std::function<std::shared_ptr<Node>(const std::string&)> resolve) {
  std::lock_guard lock(mutex_);
  resolvers_[prefix] = std::move(resolve);
}

void Board::add_block(uint32_t physical_page, RegisterBlock* block) {
  std::lock_guard lock(mutex_);
  blocks_[physical_page] = block;
}

void Board::set_missing(const std::string& path, bool missing) {
  std::lock_guard lock(mutex_);
  if (missing)
    missing_.insert(path);
  else
    missing_.erase(path);
}

void Board::set_open_error(const std::string& path, int error) {
  std::lock_guard lock(mutex_);
  if (error)
    open_errors_[path] = error;
  else
    open_errors_.erase(path);
}

int Board::open_error(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = open_errors_.find(path);
  return it == open_errors_.end() ? 0 : it->second;
}

void Board::add_tool(const std::string& program, Tool tool) {
  std::lock_guard lock(mutex_);
  tools_[program] = std::move(tool);
}

Board::Tool Board::tool(const std::string& program) {
  std::lock_guard lock(mutex_);
  // Only the part after the last '/' is matched. For a name with no '/', rfind gives npos, npos +
  // 1 wraps to 0, and the whole name is used.
  auto it = tools_.find(program.substr(program.rfind('/') + 1));
  return it == tools_.end() ? Tool{} : it->second;
}

std::shared_ptr<Node> Board::find(const std::string& path) {
  std::function<std::shared_ptr<Node>(const std::string&)> resolve;
  {
    std::lock_guard lock(mutex_);
    // A missing path hides an added node or a resolver for it.
    if (missing_.count(path)) return nullptr;
    if (auto it = nodes_.find(path); it != nodes_.end()) return it->second;
    // Resolvers are tried in the map's lexicographic prefix order, and the first match wins. With
    // prefixes "/a" and "/a/b", a path under "/a/b" goes to "/a".
    for (const auto& [prefix, resolver] : resolvers_)
      if (path.rfind(prefix, 0) == 0) {
        // The resolver is copied so it can run after the lock is released.
        resolve = resolver;
        break;
      }
  }
  // A resolver may reach the board again: it runs without the lock.
  return resolve ? resolve(path) : nullptr;
}

std::vector<std::string> Board::list(const std::string& dir) {
  std::lock_guard lock(mutex_);
  // For example, a node "/sys/class/gpio/gpio4/value" listed under "/sys/class/gpio" yields
  // "gpio4". The set folds the repeats that deeper paths produce, and lower_bound starts at the
  // first key that can share the prefix.
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  std::set<std::string> names;
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);
       ++it) {
    if (missing_.count(it->first)) continue;
    names.insert(
        it->first.substr(prefix.size(), it->first.find('/', prefix.size()) - prefix.size()));
  }
  return {names.begin(), names.end()};
}

Mapping Board::block_at_pages(uint32_t physical_page, uint32_t page_count) {
  std::lock_guard lock(mutex_);
  // upper_bound followed by one step back finds the block with the greatest start page not above
  // physical_page.
  auto it = blocks_.upper_bound(physical_page);
  if (it == blocks_.begin() || page_count == 0) return {};
  --it;
  const uint64_t offset = physical_page - it->first;
  // For example, with a block of 2 pages at page 0x200, page 0x201 with count 1 gives offset 1 and
  // starts at word 1024. Count 2 would run past the block and returns an empty Mapping.
  if (offset + page_count > it->second->pages()) return {};
  return {it->second, static_cast<uint32_t>(offset * 1024)};
}

Mapping Board::block_for_mapping(const std::string& device, uint32_t page, uint32_t page_count) {
  std::optional<Window> window;
  {
    std::lock_guard lock(mutex_);
    // The window is copied out because block_at_pages takes the same non-recursive mutex.
    if (auto it = windows_.find(device); it != windows_.end()) window = it->second;
  }
  if (!window) return block_at_pages(page, page_count);
  // Pages count from the window's start: with a 1-page window at physical 0x200, page 0 maps
  // physical 0x200, and page 0 with count 2 is refused. The uint64_t sum cannot wrap.
  if (uint64_t{page} + page_count > window->page_count) return {};
  return block_at_pages(window->physical_page + page, page_count);
}

void Board::set_window(const std::string& device, uint32_t physical_page, uint32_t page_count) {
  std::lock_guard lock(mutex_);
  windows_[device] = {physical_page, page_count};
}

RegisterBlock* Board::block_containing(const volatile void* address) {
  auto* byte = static_cast<const volatile char*>(address);
  for (const auto& [page, block] : blocks_) {
    auto* start = reinterpret_cast<const volatile char*>(block->words());
    if (byte >= start && byte < start + size_t{block->pages()} * 4096) return block;
  }
  return nullptr;
}

Board* current() { return board_slot().get(); }

void activate(std::unique_ptr<Board> board) {
  {
    std::lock_guard lock(file_table().mutex);
    // The node references are dropped before the old board goes. Descriptors stay in the table,
    // and close_file skips the closed hook when a file's node is null.
    for (auto& [fd, file] : file_table().files) file->node.reset();
  }
  board_slot() = std::move(board);
  os::install_board(board_slot() ? &board_seam() : nullptr);
}

int open_file(Board& board, const std::string& path, int flags) {
  auto node = board.find(path);
  // An unknown or hidden path fails with ENOENT before any injected error is checked.
  if (!node) return -ENOENT;
  if (int error = board.open_error(path)) return -error;
  // A read_only node admits only O_RDONLY and a write_only node only O_WRONLY, so O_RDWR fails
  // with EACCES on both.
  const int mode = flags & O_ACCMODE;
  if ((node->access() == Access::read_only && mode != O_RDONLY) ||
      (node->access() == Access::write_only && mode != O_WRONLY))
    return -EACCES;
  return open_node(node, path, flags);
}

int open_node(std::shared_ptr<Node> node, const std::string& path, int flags) {
  auto file = std::make_shared<OpenFile>();
  file->node = std::move(node);
  file->path = path;
  file->flags = flags;
  // The eventfd gives a unique descriptor number that poll() can wait on. Its counter starts at 0,
  // so it is not readable until a wake().
  file->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (file->fd < 0) return -errno;
  // When the opened hook refuses, the eventfd is closed and the file never enters the table.
  if (int refused = file->node->opened(*file); refused < 0) {
    ::close(file->fd);
    return refused;
  }
  std::lock_guard lock(file_table().mutex);
  file_table().files[file->fd] = file;
  return file->fd;
}

std::shared_ptr<OpenFile> file_of(int fd) {
  std::lock_guard lock(file_table().mutex);
  auto it = file_table().files.find(fd);
  return it == file_table().files.end() ? nullptr : it->second;
}

int close_file(int fd) {
  std::shared_ptr<OpenFile> file;
  {
    std::lock_guard lock(file_table().mutex);
    auto it = file_table().files.find(fd);
    if (it == file_table().files.end()) return -EBADF;
    file = it->second;
    // The entry is erased before the hook and close(), so file_of no longer finds the descriptor
    // while it is being released.
    file_table().files.erase(it);
  }
  if (file->node) file->node->closed(*file);
  ::close(fd);
  return 0;
}

}  // namespace pinwork::sim
