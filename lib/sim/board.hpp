#pragma once

// The simulated board's frame: a table of board paths (kernel files and device nodes),
// the open files handed out through the seam, and the register pages behind /dev/mem.
// Device models plug into it as Nodes (files and device nodes) and RegisterBlocks
// (mapped pages).

#include <poll.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <pinwork/sim.hpp>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace pinwork::os {
class BoardBackend;
}  // namespace pinwork::os

namespace pinwork::sim {

class Node;

// One open descriptor of a board path. Its number is a real eventfd, so it never
// collides with a real descriptor and a blocking poll() can wait on it: a model calls
// wake() when the file becomes ready and clear_wake() when it is no longer.
struct OpenFile {
  std::shared_ptr<Node> node;
  std::string path;
  int flags = 0;
  off_t position = 0;
  int fd = -1;

  void wake() const;
  void clear_wake() const;
};

// The open modes a file admits. sysfs refuses a mode its attribute lacks with EACCES,
// root included; device nodes and procfs files let root open them in any mode.
enum class Access { any, read_only, write_only };

class Node {
 public:
  explicit Node(Access access = Access::any) : access_(access) {}
  virtual ~Node() = default;
  Access access() const { return access_; }
  virtual int opened(OpenFile&) { return 0; }  // -errno refuses the open
  virtual void closed(OpenFile&) {}
  virtual ssize_t read(OpenFile&, void*, size_t) { return -EINVAL; }
  virtual ssize_t write(OpenFile&, const void*, size_t) { return -EINVAL; }
  virtual int ioctl(OpenFile&, unsigned long, void*) { return -ENOTTY; }
  // The subset of events that is ready now.
  virtual short ready(OpenFile&, short events) { return events & (POLLIN | POLLOUT); }

 private:
  Access access_;
};

// A file with fixed content, read from its position on; read-only as sysfs attributes are.
class TextNode : public Node {
 public:
  explicit TextNode(std::string content, Access access = Access::read_only)
      : Node(access), content_(std::move(content)) {}
  ssize_t read(OpenFile& file, void* buf, size_t count) override;
  ssize_t write(OpenFile&, const void*, size_t) override { return -EIO; }

 private:
  std::string content_;
};

// Mapped register pages (one or more in a row, all zero at first). Stores arrive through
// on_store after the word was written, with the word's index from the first page; the
// block keeps the read-side words of its pages current.
class RegisterBlock {
 public:
  explicit RegisterBlock(uint32_t pages = 1);
  virtual ~RegisterBlock();
  RegisterBlock(const RegisterBlock&) = delete;
  RegisterBlock& operator=(const RegisterBlock&) = delete;

  virtual void on_store(uint32_t index, uint32_t value) = 0;
  // Called before the library loads a word of the pages.
  virtual void on_load(uint32_t) {}
  // False makes mapping the pages fail (a fault a test switched on).
  virtual bool mappable() const { return true; }
  volatile uint32_t* words() { return words_; }
  uint32_t pages() const { return pages_; }

 private:
  const uint32_t pages_;
  volatile uint32_t* const words_;
};

// What a mapping reaches: the block and the first of its words the mapping starts at.
struct Mapping {
  RegisterBlock* block = nullptr;
  uint32_t first_word = 0;
};

class Board {
 public:
  explicit Board(const BoardFiles& files);
  ~Board();

  // Paths below these prefixes belong to the board and never reach the host.
  static bool owns(const std::string& path);
  // Directories whose listing the board answers: its own, and /dev, where its device
  // nodes are all there is.
  static bool owns_listing(const std::string& path);

  void add_node(const std::string& path, std::shared_ptr<Node> node);
  void remove_node(const std::string& path);
  // Resolves paths below prefix that have no node of their own (for generated trees).
  void add_resolver(const std::string& prefix,
                    std::function<std::shared_ptr<Node>(const std::string&)> resolve);
  // The block's pages start at physical_page.
  void add_block(uint32_t physical_page, RegisterBlock* block);
  void set_missing(const std::string& path, bool missing);
  void set_open_error(const std::string& path, int error);
  // The errno value a test made opens of path fail with, 0 for none.
  int open_error(const std::string& path);

  std::shared_ptr<Node> find(const std::string& path);
  // Names directly below dir among the added nodes (resolved paths are not listed).
  std::vector<std::string> list(const std::string& dir);
  // The block whose pages cover page_count pages from physical_page on (nullptr for none).
  Mapping block_at_pages(uint32_t physical_page, uint32_t page_count);
  // What a mapping of page_count pages from page on through device reaches: /dev/mem maps
  // physical pages, a device with a window (/dev/gpiomem, /dev/gpiomem0) only its window's
  // pages, numbered from 0.
  Mapping block_for_mapping(const std::string& device, uint32_t page, uint32_t page_count);
  void set_window(const std::string& device, uint32_t physical_page, uint32_t page_count);
  const BoardFiles& files() const { return files_; }
  RegisterBlock* block_containing(const volatile void* address);

  // Models that later need the board (device models, test hooks) reach it here, under
  // the key and the type they were added with; any other type finds nothing.
  template <class Model>
  Model* model(const std::string& key) {
    auto it = models_.find(key);
    if (it == models_.end() || it->second.type != std::type_index(typeid(Model))) return nullptr;
    return static_cast<Model*>(it->second.model.get());
  }
  template <class Model>
  void add_model(const std::string& key, std::shared_ptr<Model> model) {
    models_.insert_or_assign(key, TypedModel{std::type_index(typeid(Model)), std::move(model)});
  }

  // A board tool answers a program the library runs (udevadm, ...) in place of the
  // host's: it gets the arguments, fills the standard output and returns the exit code.
  using Tool = std::function<int(const std::vector<std::string>& argv, std::string& output)>;
  void add_tool(const std::string& program, Tool tool);
  // The tool for argv[0] (matched by its file name), or an empty function.
  Tool tool(const std::string& program);

 private:
  void add_device_tree();
  void add_expander_chip();

  const BoardFiles files_;
  struct Window {
    uint32_t physical_page;
    uint32_t page_count;
  };
  std::map<std::string, Window> windows_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<std::string, std::function<std::shared_ptr<Node>(const std::string&)>> resolvers_;
  std::map<uint32_t, RegisterBlock*> blocks_;
  std::set<std::string> missing_;
  std::map<std::string, int> open_errors_;
  struct TypedModel {
    std::type_index type;
    std::shared_ptr<void> model;
  };
  std::map<std::string, TypedModel> models_;
  std::map<std::string, Tool> tools_;
};

// The active board, or nullptr on the host's real operating system.
Board* current();
// Replaces the active board (nullptr: the host). Open board files of the old board fail afterwards.
void activate(std::unique_ptr<Board> board);
// The board chosen by PINWORK_SIM at library start; logs an unknown name.
void choose_from_environment();

// Open-file table of the seam.
int open_file(Board& board, const std::string& path, int flags);
// Opens a node that has no path of its own (a descriptor a driver hands out from an
// ioctl); path only names it. The new descriptor or -errno.
int open_node(std::shared_ptr<Node> node, const std::string& path, int flags);
std::shared_ptr<OpenFile> file_of(int fd);
int close_file(int fd);

// The seam's side of the active board, installed while there is one.
os::BoardBackend& board_seam();

// Each area's models install themselves on a new board.
void install_models(Board& board);

}  // namespace pinwork::sim
