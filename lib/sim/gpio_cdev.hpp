#pragma once

// The simulated kernel's GPIO character devices /dev/gpiochipN (uAPI v2): chip and line
// information, line requests handed out as new descriptors, their edge events (with the
// kernel's software debouncer, as the BCM283x pin controller debounces nothing itself),
// values and configuration. Requests and sysfs exports claim the same lines, as both
// request them from the kernel's GPIO core.

#include <linux/gpio.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/board.hpp"
#include "sim/gpio_pins.hpp"

namespace pinwork::sim {

class GpioCdev;

// One line of a request, as the kernel's request keeps it.
struct RequestLine {
  unsigned offset = 0;
  uint64_t edflags = 0;  // active-low and edge flags the edge detector works with
  uint32_t debounce_us = 0;
  bool sw_debounced = false;
  bool raw_level = false;  // the pin's level as its edges left it
  bool debounced = false;  // the level the debouncer last accepted
  uint32_t line_seqno = 0;
  int64_t deadline_ns = -1;  // when the debouncer looks again (-1: not armed)
};

// The descriptor a line request hands out: events to read and poll, and the request's
// ioctls. Its state is guarded by the character device's lock.
class LineRequest : public Node {
 public:
  LineRequest(std::weak_ptr<GpioCdev> cdev, unsigned chip) : cdev_(std::move(cdev)), chip(chip) {}
  int opened(OpenFile& file) override;
  void closed(OpenFile& file) override;
  ssize_t read(OpenFile& file, void* buf, size_t count) override;
  int ioctl(OpenFile& file, unsigned long request, void* arg) override;
  short ready(OpenFile& file, short events) override;

  std::weak_ptr<GpioCdev> cdev_;
  const unsigned chip;
  std::vector<RequestLine> lines;
  std::deque<gpio_v2_line_event> events;
  uint32_t buffer_size = 0;  // asked for (or the default), before the fifo exists
  size_t capacity = 0;       // the event fifo's size, 0 until a line detects edges
  uint32_t seqno = 0;
  int fd = -1;
  bool released = false;
};

class GpioCdev : public std::enable_shared_from_this<GpioCdev> {
 public:
  explicit GpioCdev(Board& board);
  ~GpioCdev();

  // Adds the chip nodes and starts listening to the GPIO block.
  void install();

  // sysfs export and unexport request and free the header chip's lines under the label "sysfs".
  bool claim_for_sysfs(unsigned gpio);
  void free_from_sysfs(unsigned gpio);
  // sysfs direction writes keep the line's direction flag current.
  void note_direction(unsigned gpio, bool output);

  int chip_ioctl(unsigned chip, unsigned long request, void* arg);
  ssize_t read_events(LineRequest& request, void* buf, size_t count, int flags);
  short events_ready(LineRequest& request, short events);
  int request_ioctl(LineRequest& request, unsigned long code, void* arg);
  void bind(LineRequest& request, int fd);
  void release(LineRequest& request);

 private:
  // What the kernel keeps per line of a chip (its descriptor).
  struct Desc {
    bool requested = false;
    std::string consumer;
    uint64_t flags = 0;  // the v2 flags the descriptor records
    bool is_out = false;
    bool value = false;  // the expander's line state (the header chip's is the pin's)
  };
  struct Chip {
    std::string label;
    std::vector<std::string> names;
    bool header = false;  // the chip of the header's pins
    std::vector<Desc> descs;
  };

  int line_info(unsigned chip, gpio_v2_line_info& info);
  int create_request(unsigned chip, gpio_v2_line_request& request);
  int get_values(LineRequest& request, gpio_v2_line_values& values);
  int set_values(LineRequest& request, const gpio_v2_line_values& values);
  int set_config(LineRequest& request, const gpio_v2_line_config& config);
  // Sets a line's direction, output level and bias in the hardware as the pin controller
  // does (called without our lock: a change returns only after the block's listeners,
  // this model among them, heard of it).
  void configure_line(unsigned chip, unsigned offset, uint64_t flags, bool value);
  void drive_line(unsigned chip, unsigned offset, uint64_t flags, bool raw);
  bool raw_level(unsigned chip, unsigned offset);
  void set_is_out(unsigned chip, unsigned offset, bool output);
  void stop_edges(RequestLine& line);
  // Edge detection and debouncing of one line after a (re)configuration; -errno.
  int setup_edges(LineRequest& request, RequestLine& line, const gpio_v2_line_config& config,
                  unsigned index, uint64_t flags, bool level);
  void on_level(const Edge& edge);
  void put_event(LineRequest& request, RequestLine& line, bool logical, int64_t monotonic_ns);
  void debounce_loop();
  void start_debouncer();
  GpioPins* pins() { return board_.model<GpioPins>("gpio_pins"); }

  Board& board_;
  std::mutex mutex_;
  std::condition_variable events_changed_;
  std::condition_variable debounce_changed_;
  std::vector<Chip> chips_;
  unsigned header_chip_ = 0;
  std::vector<std::weak_ptr<LineRequest>> requests_;
  std::thread debouncer_;
  bool stopping_ = false;
};

void install_gpio_cdev(Board& board);

}  // namespace pinwork::sim
