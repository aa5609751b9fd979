#pragma once

// The simulated kernel's sysfs GPIO tree under /sys/class/gpio: export and unexport
// (write-only), the chip's base, label and ngpio (read-only), and per exported pin its
// folder with the direction, edge, value and active_low files. Direction writes set the
// pin up as the kernel's pin controller does; a level change
// that matches the pin's edge setting flags its value files, so a poll() for POLLPRI
// wakes until the file is read from its start.

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/board.hpp"
#include "sim/gpio_cdev.hpp"
#include "sim/gpio_pins.hpp"

namespace pinwork::sim {

class SysfsGpio : public std::enable_shared_from_this<SysfsGpio> {
 public:
  static constexpr const char* kRoot = "/sys/class/gpio";

  explicit SysfsGpio(Board& board)
      : board_(board), label_(board.files().gpiochip_label), base_(board.files().gpiochip_base) {}

  // Adds the tree's nodes and starts listening to the GPIO block.
  void install();
  // Moves the SoC's chip to another sysfs number; pins exported before are dropped.
  void set_base(int32_t base);

  int32_t base();

  // The recorded writes, oldest first. The record keeps the latest kWriteCapacity, so a
  // long soak that sets pins up and down cannot eat the memory.
  static constexpr size_t kWriteCapacity = size_t{1} << 16;
  std::vector<std::string> writes();
  void clear_writes();

  // Entry points of the tree's nodes; results are counts or -errno.
  std::shared_ptr<Node> resolve(const std::string& path);
  ssize_t export_pin(const std::string& text, bool do_export);
  ssize_t read_attribute(unsigned gpio, const std::string& attribute, OpenFile& file, void* buf,
                         size_t count);
  ssize_t write_attribute(unsigned gpio, const std::string& attribute, const std::string& text);
  void record_write(const std::string& path, const std::string& data);
  int open_value(unsigned gpio, OpenFile& file);
  void close_value(OpenFile& file);
  short value_ready(OpenFile& file, short events);

 private:
  enum class Trigger { none, rising, falling, both };
  struct Pin {
    bool exported = false;
    Trigger trigger = Trigger::none;
    bool active_low = false;
    uint64_t events = 0;      // edges that matched the edge setting
    uint64_t generation = 0;  // counts exports, so files of an earlier export go stale
  };
  struct ValueFile {
    unsigned gpio;
    uint64_t generation;
    uint64_t seen;   // events taken by the last read from the start
    bool read_once;  // a file never read reports an event, as the kernel's do
  };

  void on_level(const sim::Edge& edge);
  void wake_pin(unsigned gpio);
  GpioPins* pins() { return board_.model<GpioPins>("gpio_pins"); }
  GpioCdev* cdev() { return board_.model<GpioCdev>("gpio_cdev"); }
  void add_chip_nodes();

  Board& board_;
  const std::string label_;
  std::mutex mutex_;
  int32_t base_;
  std::array<Pin, GpioPins::kPins> pins_{};
  std::map<OpenFile*, ValueFile> value_files_;
  std::deque<std::string> writes_;
};

void install_sysfs_gpio(Board& board);

}  // namespace pinwork::sim
