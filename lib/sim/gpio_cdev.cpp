/*
 * Simulates the GPIO character device's v2 interface over a list of chips: any earlier SoC chips,
 * the header chip backed by GpioPins, and an optional eight-line expander whose values live only
 * in its descriptors. install exposes each chip as /dev/gpiochipN; a line request claims
 * descriptors, configures the pins and opens an anonymous file whose reads, polls and ioctls come
 * back through LineRequest into GpioCdev under mutex_. Level changes from GpioPins reach on_level,
 * which queues edge events or arms a debounce deadline that the debounce_loop thread later turns
 * into an event. release frees the descriptors and turns header pins back into inputs.
 */
#include "sim/gpio_cdev.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/clock.hpp"
#include "sim/gpio_line_names.hpp"

namespace pinwork::sim {

namespace {

constexpr unsigned kExpanderLines = 8;
// On BCM2711 the header chip reports this many lines; lines at or above GpioPins::kPins have only
// descriptor state, and level() reads them low.
constexpr unsigned kBcm2711Lines = 58;
// The event fifo holds 16 events per line unless asked otherwise, and never more than
// 16 for each of the most lines a request can hold.
constexpr uint32_t kEventsPerLine = 16;

constexpr uint64_t kBiasFlags = GPIO_V2_LINE_FLAG_BIAS_PULL_UP | GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN |
                                GPIO_V2_LINE_FLAG_BIAS_DISABLED;
constexpr uint64_t kDirectionFlags = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OUTPUT;
constexpr uint64_t kDriveFlags = GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_OPEN_SOURCE;
constexpr uint64_t kEdgeFlags = GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING;
constexpr uint64_t kClockFlags =
    GPIO_V2_LINE_FLAG_EVENT_CLOCK_REALTIME | GPIO_V2_LINE_FLAG_EVENT_CLOCK_HTE;
// A flag bit outside this set fails validation with EINVAL.
constexpr uint64_t kValidFlags = GPIO_V2_LINE_FLAG_ACTIVE_LOW | kDirectionFlags | kDriveFlags |
                                 kEdgeFlags | kClockFlags | kBiasFlags;
// The flags a line's descriptor records (everything but the direction).
constexpr uint64_t kDescFlags = kValidFlags & ~kDirectionFlags;
// The flags a request line keeps for its edge detector: active-low sets the event polarity and the
// edge bits filter which events are queued.
constexpr uint64_t kEdgeDetectorFlags =
    GPIO_V2_LINE_FLAG_ACTIVE_LOW | GPIO_V2_LINE_FLAG_EVENT_CLOCK_HTE | kEdgeFlags;

// Marks a board descriptor ready for a poll() that waits on it.
void wake_descriptor(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
}

bool all_zero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte == 0; });
}

// The name is cut to one byte short of the buffer and the rest zero-filled, so it always ends in a
// NUL.
void copy_name(char (&to)[GPIO_MAX_NAME_SIZE], const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

// This kernel is built without hardware timestamping engines.
int validate_flags(uint64_t flags) {
  // The checks run in order, so the first broken rule picks the error: input with output, edges
  // without input, open drain with open source, a drive mode without output, a bias without a
  // direction, or two biases all give EINVAL.
  if (flags & ~kValidFlags) return -EINVAL;
  if (flags & GPIO_V2_LINE_FLAG_EVENT_CLOCK_HTE) return -EOPNOTSUPP;
  if ((flags & kDirectionFlags) == kDirectionFlags) return -EINVAL;
  if ((flags & kEdgeFlags) && !(flags & GPIO_V2_LINE_FLAG_INPUT)) return -EINVAL;
  if ((flags & kDriveFlags) == kDriveFlags) return -EINVAL;
  if ((flags & kDriveFlags) && !(flags & GPIO_V2_LINE_FLAG_OUTPUT)) return -EINVAL;
  if ((flags & kBiasFlags) && !(flags & kDirectionFlags)) return -EINVAL;
  if (std::popcount(flags & kBiasFlags) > 1) return -EINVAL;
  return 0;
}

const gpio_v2_line_attribute* config_attribute(const gpio_v2_line_config& config, unsigned index,
                                               uint32_t id) {
  // index is the line's position in the request, not its offset; the first matching attribute wins
  // and later ones for the same line are ignored.
  for (uint32_t i = 0; i < config.num_attrs; ++i)
    if (config.attrs[i].attr.id == id && (config.attrs[i].mask >> index & 1))
      return &config.attrs[i].attr;
  return nullptr;
}

uint64_t config_flags(const gpio_v2_line_config& config, unsigned index) {
  const auto* attr = config_attribute(config, index, GPIO_V2_LINE_ATTR_ID_FLAGS);
  // A flags attribute covering the line overrides the request-wide flags.
  return attr ? attr->flags : config.flags;
}

bool config_output_value(const gpio_v2_line_config& config, unsigned index) {
  const auto* attr = config_attribute(config, index, GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES);
  // Without an output-values attribute covering the line, it starts inactive.
  return attr && (attr->values >> index & 1);
}

int validate_config(const gpio_v2_line_config& config, unsigned num_lines) {
  // This must precede the zero check below, whose byte count would underflow if num_attrs exceeded
  // the maximum.
  if (config.num_attrs > GPIO_V2_LINE_NUM_ATTRS_MAX) return -EINVAL;
  if (!all_zero(config.padding, sizeof config.padding)) return -EINVAL;
  for (uint32_t i = 0; i < config.num_attrs; ++i)
    if (config.attrs[i].attr.padding != 0) return -EINVAL;
  if (!all_zero(&config.attrs[config.num_attrs],
                (GPIO_V2_LINE_NUM_ATTRS_MAX - config.num_attrs) * sizeof config.attrs[0]))
    return -EINVAL;
  for (unsigned i = 0; i < num_lines; ++i) {
    const uint64_t flags = config_flags(config, i);
    if (int error = validate_flags(flags)) return error;
    // Debouncing needs an input.
    if (config_attribute(config, i, GPIO_V2_LINE_ATTR_ID_DEBOUNCE) &&
        !(flags & GPIO_V2_LINE_FLAG_INPUT))
      return -EINVAL;
  }
  return 0;
}

// The fifo rounds its size up to a power of two and cannot hold fewer than two events.
int fifo_capacity(uint32_t buffer_size, size_t& capacity) {
  // Examples: 0 and 1 both round to 1 and fail with EINVAL; 3 becomes 4; 16 stays 16.
  const size_t size = std::bit_ceil(std::max<uint32_t>(buffer_size, 1));
  if (size < 2) return -EINVAL;
  capacity = size;
  return 0;
}

}  // namespace

int LineRequest::opened(OpenFile& file) {
  // The descriptor is kept so put_event can wake a poll on it.
  if (auto cdev = cdev_.lock()) cdev->bind(*this, file.fd);
  return 0;
}

void LineRequest::closed(OpenFile&) {
  if (auto cdev = cdev_.lock()) cdev->release(*this);
}

ssize_t LineRequest::read(OpenFile& file, void* buf, size_t count) {
  auto cdev = cdev_.lock();
  // The request holds GpioCdev only weakly, so once it is gone every call answers ENODEV.
  return cdev ? cdev->read_events(*this, buf, count, file.flags) : -ENODEV;
}

int LineRequest::ioctl(OpenFile&, unsigned long request, void* arg) {
  auto cdev = cdev_.lock();
  return cdev ? cdev->request_ioctl(*this, request, arg) : -ENODEV;
}

short LineRequest::ready(OpenFile&, short events) {
  auto cdev = cdev_.lock();
  return cdev ? cdev->events_ready(*this, events) : static_cast<short>(POLLHUP | POLLERR);
}

namespace {

// Each node holds a shared_ptr to GpioCdev, so it stays alive while the node exists; ready()
// reports nothing, so a poll on a chip never wakes.
class ChipNode : public Node {
 public:
  ChipNode(std::shared_ptr<GpioCdev> cdev, unsigned chip) : cdev_(std::move(cdev)), chip_(chip) {}
  int ioctl(OpenFile&, unsigned long request, void* arg) override {
    return cdev_->chip_ioctl(chip_, request, arg);
  }
  short ready(OpenFile&, short) override { return 0; }

 private:
  std::shared_ptr<GpioCdev> cdev_;
  unsigned chip_;
};

}  // namespace

// Chips are numbered in push order: earlier SoC chips with no line names, the header chip, whose
// index header_chip_ records, then the expander only when expander_base is not negative.
GpioCdev::GpioCdev(Board& board) : board_(board) {
  const BoardFiles& files = board.files();
  const ChipLineNames names = gpio_line_names(files);
  // The SoC's own GPIO blocks on the Pi 5 register before its I/O chip on early kernels.
  for (const GpioChipFiles& earlier : files.earlier_gpiochips) {
    Chip chip;
    chip.label = earlier.label;
    chip.descs.resize(earlier.lines);
    chips_.push_back(chip);
  }
  header_chip_ = static_cast<unsigned>(chips_.size());
  Chip header;
  header.label = files.gpiochip_label;
  header.header = true;
  header.descs.resize(files.bcm2711 ? kBcm2711Lines : GpioPins::kPins);
  header.names = names.soc;
  chips_.push_back(header);
  if (files.expander_base >= 0) {
    Chip expander;
    expander.label = "raspberrypi-exp-gpio";
    expander.descs.resize(kExpanderLines);
    expander.names = names.expander;
    chips_.push_back(expander);
  }
}

GpioCdev::~GpioCdev() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock so debounce_loop and blocked readers see it once woken; the
    // thread captures this and is joined before the members go away.
    stopping_ = true;
  }
  debounce_changed_.notify_all();
  events_changed_.notify_all();
  if (debouncer_.joinable()) debouncer_.join();
}

// The kernel numbers the character devices in the order the chips register: the header's
// pin controller probes before the firmware's expander. The boards' sysfs bases agree
// (the expander's lies below the SoC's, and dynamic bases are handed out downwards).
void GpioCdev::install() {
  // The listener and every ChipNode keep a shared_ptr to this, so GpioCdev must already be owned
  // by a shared_ptr, as install_gpio_cdev does.
  auto self = shared_from_this();
  if (GpioPins* gpio = pins()) {
    // The kernel reads each line's direction when the chip registers.
    for (unsigned gpio_line = 0; gpio_line < GpioPins::kPins; ++gpio_line)
      chips_[header_chip_].descs[gpio_line].is_out =
          gpio->direction(gpio_line) == GpioPins::Direction::output;
    gpio->add_listener([self](const Edge& edge) { self->on_level(edge); });
  }
  for (unsigned chip = 0; chip < chips_.size(); ++chip)
    board_.add_node("/dev/gpiochip" + std::to_string(chip), std::make_shared<ChipNode>(self, chip));
}

bool GpioCdev::claim_for_sysfs(unsigned gpio) {
  GpioPins* gpio_pins = pins();
  const auto direction = gpio_pins ? gpio_pins->direction(gpio) : GpioPins::Direction::input;
  std::lock_guard lock(mutex_);
  // Offsets outside the header chip are not tracked and report success; only an already requested
  // line returns false. A pin in an alternate function keeps its recorded direction.
  if (gpio >= chips_[header_chip_].descs.size()) return true;
  Desc& desc = chips_[header_chip_].descs[gpio];
  if (desc.requested) return false;
  desc.requested = true;
  desc.consumer = "sysfs";
  if (direction != GpioPins::Direction::other)
    desc.is_out = direction == GpioPins::Direction::output;
  return true;
}

void GpioCdev::free_from_sysfs(unsigned gpio) {
  std::lock_guard lock(mutex_);
  if (gpio >= chips_[header_chip_].descs.size()) return;
  Desc& desc = chips_[header_chip_].descs[gpio];
  desc.requested = false;
  desc.consumer.clear();
  // is_out is left as it is, so the line keeps reporting its last direction.
  desc.flags = 0;
}

void GpioCdev::note_direction(unsigned gpio, bool output) {
  set_is_out(header_chip_, gpio, output);
}

void GpioCdev::set_is_out(unsigned chip, unsigned offset, bool output) {
  std::lock_guard lock(mutex_);
  if (offset < chips_[chip].descs.size()) chips_[chip].descs[offset].is_out = output;
}

int GpioCdev::chip_ioctl(unsigned chip, unsigned long request, void* arg) {
  if (!arg) return -EFAULT;
  switch (request) {
    case GPIO_GET_CHIPINFO_IOCTL: {
      auto& info = *static_cast<gpiochip_info*>(arg);
      std::lock_guard lock(mutex_);
      info = {};
      // The name comes from the chip's index, which matches the /dev/gpiochipN number install gave
      // it.
      copy_name(info.name, "gpiochip" + std::to_string(chip));
      copy_name(info.label, chips_[chip].label);
      info.lines = static_cast<uint32_t>(chips_[chip].descs.size());
      return 0;
    }
    case GPIO_V2_GET_LINEINFO_IOCTL: return line_info(chip, *static_cast<gpio_v2_line_info*>(arg));
    case GPIO_V2_GET_LINE_IOCTL:
      return create_request(chip, *static_cast<gpio_v2_line_request*>(arg));
    default: return -EINVAL;
  }
}

int GpioCdev::line_info(unsigned chip, gpio_v2_line_info& info) {
  if (!all_zero(info.padding, sizeof info.padding)) return -EINVAL;
  std::lock_guard lock(mutex_);
  const Chip& c = chips_[chip];
  if (info.offset >= c.descs.size()) return -EINVAL;
  // The offset is saved before info is cleared, since clearing would wipe the caller's value.
  const unsigned offset = info.offset;
  const Desc& desc = c.descs[offset];
  info = {};
  info.offset = offset;
  if (offset < c.names.size()) copy_name(info.name, c.names[offset]);
  if (desc.requested) {
    copy_name(info.consumer, desc.consumer);
    info.flags |= GPIO_V2_LINE_FLAG_USED;
  }
  info.flags |= desc.is_out ? GPIO_V2_LINE_FLAG_OUTPUT : GPIO_V2_LINE_FLAG_INPUT;
  // USED marks a requested line, the direction comes from is_out, and desc.flags never holds a
  // direction bit. Of the lines that report a debounce period, the last one found sets attrs[0].
  info.flags |= desc.flags;
  // A debounced line of a request reports its period.
  for (const auto& weak : requests_) {
    auto request = weak.lock();
    if (!request || request->chip != chip) continue;
    for (const RequestLine& line : request->lines) {
      if (line.offset != offset || line.debounce_us == 0) continue;
      info.attrs[0].id = GPIO_V2_LINE_ATTR_ID_DEBOUNCE;
      info.attrs[0].debounce_period_us = line.debounce_us;
      info.num_attrs = 1;
    }
  }
  return 0;
}

int GpioCdev::create_request(unsigned chip, gpio_v2_line_request& ulr) {
  if (ulr.num_lines == 0 || ulr.num_lines > GPIO_V2_LINES_MAX) return -EINVAL;
  if (!all_zero(ulr.padding, sizeof ulr.padding)) return -EINVAL;
  const gpio_v2_line_config& config = ulr.config;
  if (int error = validate_config(config, ulr.num_lines)) return error;

  auto request = std::make_shared<LineRequest>(weak_from_this(), chip);
  // strnlen stops one byte short, so a consumer field with no NUL still yields a bounded string.
  const std::string consumer(ulr.consumer, strnlen(ulr.consumer, sizeof ulr.consumer - 1));
  // Example: four lines with no buffer size asked for get 64 events; a size given is capped at the
  // most lines times 16.
  request->buffer_size =
      ulr.event_buffer_size == 0
          ? ulr.num_lines * kEventsPerLine
          : std::min<uint32_t>(ulr.event_buffer_size, GPIO_V2_LINES_MAX * kEventsPerLine);
  GpioPins* gpio_pins = pins();
  int error = 0;
  for (unsigned index = 0; index < ulr.num_lines && !error; ++index) {
    const unsigned offset = ulr.offsets[index];
    const uint64_t flags = config_flags(config, index);
    bool header;
    {
      std::lock_guard lock(mutex_);
      Chip& c = chips_[chip];
      if (offset >= c.descs.size()) {
        error = -EINVAL;
        break;
      }
      Desc& desc = c.descs[offset];
      // A request naming the same offset twice fails here with EBUSY on the second.
      if (desc.requested) {
        error = -EBUSY;
        break;
      }
      desc.requested = true;
      // An empty consumer leaves the line labelled "?".
      desc.consumer = consumer.empty() ? "?" : consumer;
      desc.flags = flags & kDescFlags;
      // A line is added to the request only once claimed, so release on an error frees exactly the
      // lines claimed so far.
      request->lines.push_back({});
      request->lines.back().offset = offset;
      header = c.header;
    }
    // The kernel reads the line's direction as it requests it; an alternate function has none.
    if (header && gpio_pins) {
      const auto direction = gpio_pins->direction(offset);
      if (direction != GpioPins::Direction::other)
        set_is_out(chip, offset, direction == GpioPins::Direction::output);
    }
    // A line with no direction flag is claimed but its pin keeps its configuration and gets no
    // edge setup.
    if (!(flags & kDirectionFlags)) continue;
    configure_line(chip, offset, flags, config_output_value(config, index));
    if (!(flags & GPIO_V2_LINE_FLAG_INPUT)) continue;
    // raw_level takes mutex_ itself for non-header chips, so the level is read before the lock
    // here is taken.
    const bool level = raw_level(chip, offset);
    std::lock_guard lock(mutex_);
    error = setup_edges(*request, request->lines.back(), config, index, flags, level);
  }
  if (error) {
    release(*request);
    return error;
  }
  {
    std::lock_guard lock(mutex_);
    // edflags are set only once every line succeeded, together with listing the request, so
    // on_level never filters events for a half-built request.
    for (unsigned i = 0; i < ulr.num_lines; ++i)
      request->lines[i].edflags = config_flags(config, i) & kEdgeDetectorFlags;
    requests_.push_back(request);
  }
  const int fd = open_node(request, "anon_inode:gpio-line", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The request is already listed, but release removes it from requests_.
    release(*request);
    return fd;
  }
  ulr.fd = fd;
  return 0;
}

void GpioCdev::configure_line(unsigned chip, unsigned offset, uint64_t flags, bool value) {
  const bool output = flags & GPIO_V2_LINE_FLAG_OUTPUT;
  // The raw level is the logical value flipped by active-low: value 1 with ACTIVE_LOW gives raw 0.
  const bool raw = value != static_cast<bool>(flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW);
  set_is_out(chip, offset, output);
  GpioPins* gpio_pins = pins();
  if (!chips_[chip].header || !gpio_pins) {
    if (output) {
      std::lock_guard lock(mutex_);
      chips_[chip].descs[offset].value = raw;
    }
    return;
  }
  // The pin controller sets the pull before the direction; without a bias flag the
  // pull stays as it is.
  if (flags & kBiasFlags) {
    // The pull code passed to set_bias is 2 for pull-up, 1 for pull-down and 0 when bias is
    // disabled.
    const uint32_t pull = flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP     ? 2
                          : flags & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN ? 1
                                                                     : 0;
    gpio_pins->set_bias(offset, pull);
  }
  if (output)
    drive_line(chip, offset, flags, raw);
  else
    gpio_pins->make_input(offset);
}

// Open drain and open source are emulated: the line lets go (turns input) for the level
// it must not drive.
void GpioCdev::drive_line(unsigned chip, unsigned offset, uint64_t flags, bool raw) {
  GpioPins* gpio_pins = pins();
  if (!chips_[chip].header || !gpio_pins) {
    std::lock_guard lock(mutex_);
    chips_[chip].descs[offset].value = raw;
    return;
  }
  // Open drain lets go for a high and open source for a low, so the pin then takes its level from
  // pull and wires.
  if ((raw && (flags & GPIO_V2_LINE_FLAG_OPEN_DRAIN)) ||
      (!raw && (flags & GPIO_V2_LINE_FLAG_OPEN_SOURCE))) {
    gpio_pins->make_input(offset);
    return;
  }
  // The latch is set before the pin turns output, so it never drives the old latch value.
  gpio_pins->drive(offset, raw);
  gpio_pins->make_output(offset);
}

bool GpioCdev::raw_level(unsigned chip, unsigned offset) {
  if (chips_[chip].header) {
    GpioPins* gpio_pins = pins();
    return gpio_pins && gpio_pins->level(offset);
  }
  std::lock_guard lock(mutex_);
  return chips_[chip].descs[offset].value;
}

int GpioCdev::setup_edges(LineRequest& request, RequestLine& line,
                          const gpio_v2_line_config& config, unsigned index, uint64_t flags,
                          bool level) {
  const uint64_t eflags = flags & kEdgeFlags;
  // A request's fifo size is computed once, when its first edge line is set up.
  if (eflags && request.capacity == 0)
    if (int error = fifo_capacity(request.buffer_size, request.capacity)) return error;
  line.raw_level = level;
  // Only the header chip's lines have an interrupt here, which edges and the debouncer
  // both need.
  const bool has_irq = chips_[request.chip].header;
  // A nonzero period needs the header chip's interrupt; the debounced level starts at the current
  // raw level and the shared thread starts on first use. A zero period is still recorded.
  if (const auto* debounce = config_attribute(config, index, GPIO_V2_LINE_ATTR_ID_DEBOUNCE)) {
    if (debounce->debounce_period_us) {
      if (!has_irq) return -ENXIO;
      line.sw_debounced = true;
      line.debounced = level;
      start_debouncer();
    }
    line.debounce_us = debounce->debounce_period_us;
  }
  // A debounced line already passed the interrupt check; a line with no edges needs none.
  if (!eflags || line.sw_debounced) return 0;
  return has_irq ? 0 : -ENXIO;
}

void GpioCdev::stop_edges(RequestLine& line) {
  line.sw_debounced = false;
  // A deadline of -1 is skipped by debounce_loop, and edflags of 0 make on_level queue nothing.
  line.deadline_ns = -1;
  line.debounce_us = 0;
  line.edflags = 0;
}

void GpioCdev::start_debouncer() {
  // Callers hold mutex_, so only one thread is ever started.
  if (!debouncer_.joinable()) debouncer_ = std::thread([this] { debounce_loop(); });
}

void GpioCdev::on_level(const Edge& edge) {
  std::lock_guard lock(mutex_);
  for (const auto& weak : requests_) {
    auto request = weak.lock();
    // Only requests on the header chip see pin edges; released requests are skipped.
    if (!request || request->released || request->chip != header_chip_) continue;
    for (RequestLine& line : request->lines) {
      if (line.offset != edge.gpio) continue;
      line.raw_level = edge.level;
      if (line.sw_debounced) {
        // Every edge restarts the debounce period.
        line.deadline_ns = edge.time_ns + int64_t{line.debounce_us} * 1000;
        debounce_changed_.notify_all();
        continue;
      }
      const uint64_t eflags = line.edflags & kEdgeFlags;
      const bool logical =
          edge.level != static_cast<bool>(line.edflags & GPIO_V2_LINE_FLAG_ACTIVE_LOW);
      // The edge's logical direction is its level flipped by active-low; a rising-only line skips
      // logical falls, a falling-only line skips rises, and both edges pass everything.
      if (!eflags || (eflags == GPIO_V2_LINE_FLAG_EDGE_RISING && !logical) ||
          (eflags == GPIO_V2_LINE_FLAG_EDGE_FALLING && logical))
        continue;
      put_event(*request, line, logical, edge.time_ns);
    }
  }
}

void GpioCdev::put_event(LineRequest& request, RequestLine& line, bool logical,
                         int64_t monotonic_ns) {
  // Capacity 0 means no line of the request was set up for edges, so nothing is queued.
  if (request.capacity == 0) return;
  gpio_v2_line_event event{};
  event.timestamp_ns =
      chips_[request.chip].descs[line.offset].flags & GPIO_V2_LINE_FLAG_EVENT_CLOCK_REALTIME
          ? static_cast<uint64_t>(base::realtime_ns())
          : static_cast<uint64_t>(monotonic_ns);
  event.id = logical ? GPIO_V2_LINE_EVENT_RISING_EDGE : GPIO_V2_LINE_EVENT_FALLING_EDGE;
  event.offset = line.offset;
  event.line_seqno = ++line.line_seqno;
  // A single-line request uses the line's counter for both sequence numbers.
  event.seqno = request.lines.size() == 1 ? line.line_seqno : ++request.seqno;
  // A full fifo drops its oldest event; the sequence numbers show the gap.
  const bool overflow = request.events.size() >= request.capacity;
  if (overflow) request.events.pop_front();
  request.events.push_back(event);
  // On overflow the fifo was already non-empty, so readers were already woken.
  if (overflow) return;
  if (request.fd >= 0) wake_descriptor(request.fd);
  events_changed_.notify_all();
}

void GpioCdev::debounce_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    int64_t next = -1;
    // The earliest pending deadline across all requests decides how long to wait; notify_all from
    // on_level cuts a wait short so the scan is redone.
    for (const auto& weak : requests_)
      if (auto request = weak.lock())
        for (const RequestLine& line : request->lines)
          if (line.deadline_ns >= 0 && (next < 0 || line.deadline_ns < next))
            next = line.deadline_ns;
    if (next < 0) {
      debounce_changed_.wait(lock);
      continue;
    }
    const int64_t now = base::monotonic_ns();
    if (now < next) {
      debounce_changed_.wait_for(lock, std::chrono::nanoseconds(next - now));
      continue;
    }
    // The period ran out without another edge: the level the pin settled at counts,
    // stamped with the time the debouncer looked.
    for (const auto& weak : requests_) {
      auto request = weak.lock();
      if (!request || request->released) continue;
      for (RequestLine& line : request->lines) {
        if (line.deadline_ns < 0 || line.deadline_ns > now) continue;
        line.deadline_ns = -1;
        // A pin that returned to its debounced level within the period produces no event.
        if (line.debounced == line.raw_level) continue;
        line.debounced = line.raw_level;
        const uint64_t eflags = line.edflags & kEdgeFlags;
        const bool logical =
            line.raw_level != static_cast<bool>(line.edflags & GPIO_V2_LINE_FLAG_ACTIVE_LOW);
        if (!eflags || (eflags == GPIO_V2_LINE_FLAG_EDGE_RISING && !logical) ||
            (eflags == GPIO_V2_LINE_FLAG_EDGE_FALLING && logical))
          continue;
        put_event(*request, line, logical, now);
      }
    }
  }
}

ssize_t GpioCdev::read_events(LineRequest& request, void* buf, size_t count, int flags) {
  constexpr size_t kSize = sizeof(gpio_v2_line_event);
  // A buffer smaller than one event fails with EINVAL.
  if (count < kSize) return -EINVAL;
  std::unique_lock lock(mutex_);
  if (request.events.empty()) {
    if (flags & O_NONBLOCK) return -EAGAIN;
    events_changed_.wait(lock,
                         [&] { return !request.events.empty() || request.released || stopping_; });
    // Woken by release or shutdown with nothing queued, the read fails with EBADF.
    if (request.events.empty()) return -EBADF;
  }
  size_t bytes = 0;
  // Only whole events are copied: a buffer for two and a half events takes two.
  for (; !request.events.empty() && count >= bytes + kSize; bytes += kSize) {
    std::memcpy(static_cast<char*>(buf) + bytes, &request.events.front(), kSize);
    request.events.pop_front();
  }
  return static_cast<ssize_t>(bytes);
}

short GpioCdev::events_ready(LineRequest& request, short events) {
  std::lock_guard lock(mutex_);
  // Readability reflects only queued events; other requested bits are not reported.
  return request.events.empty() ? 0 : static_cast<short>(events & (POLLIN | POLLRDNORM));
}

int GpioCdev::request_ioctl(LineRequest& request, unsigned long code, void* arg) {
  if (!arg) return -EFAULT;
  switch (code) {
    case GPIO_V2_LINE_GET_VALUES_IOCTL:
      return get_values(request, *static_cast<gpio_v2_line_values*>(arg));
    case GPIO_V2_LINE_SET_VALUES_IOCTL:
      return set_values(request, *static_cast<gpio_v2_line_values*>(arg));
    case GPIO_V2_LINE_SET_CONFIG_IOCTL:
      return set_config(request, *static_cast<gpio_v2_line_config*>(arg));
    default: return -EINVAL;
  }
}

int GpioCdev::get_values(LineRequest& request, gpio_v2_line_values& values) {
  struct Wanted {
    unsigned index, offset;
    bool debounced, sw_debounced, active_low;
  };
  std::vector<Wanted> wanted;
  {
    std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < request.lines.size(); ++i) {
      // Mask bit i names the request's i-th line, not a chip offset; a mask selecting no line
      // gives EINVAL.
      if (!(values.mask >> i & 1)) continue;
      const RequestLine& line = request.lines[i];
      wanted.push_back({i, line.offset, line.debounced, line.sw_debounced,
                        static_cast<bool>(chips_[request.chip].descs[line.offset].flags &
                                          GPIO_V2_LINE_FLAG_ACTIVE_LOW)});
    }
  }
  if (wanted.empty()) return -EINVAL;
  // A debounced line reads as the debouncer last saw it.
  values.bits = 0;
  for (const Wanted& line : wanted) {
    const bool raw = line.sw_debounced ? line.debounced : raw_level(request.chip, line.offset);
    if (raw != line.active_low) values.bits |= uint64_t{1} << line.index;
  }
  return 0;
}

int GpioCdev::set_values(LineRequest& request, const gpio_v2_line_values& values) {
  struct Setting {
    unsigned offset;
    uint64_t flags;
    bool raw;
  };
  std::vector<Setting> settings;
  {
    std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < request.lines.size(); ++i) {
      if (!(values.mask >> i & 1)) continue;
      const Desc& desc = chips_[request.chip].descs[request.lines[i].offset];
      // Every masked line is checked before any is driven, so one input line fails the call with
      // EPERM and no pin changes.
      if (!desc.is_out) return -EPERM;
      const bool logical = values.bits >> i & 1;
      settings.push_back({request.lines[i].offset, desc.flags,
                          logical != static_cast<bool>(desc.flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW)});
    }
  }
  if (settings.empty()) return -EINVAL;
  for (const Setting& setting : settings)
    drive_line(request.chip, setting.offset, setting.flags, setting.raw);
  return 0;
}

int GpioCdev::set_config(LineRequest& request, const gpio_v2_line_config& config) {
  if (int error = validate_config(config, static_cast<unsigned>(request.lines.size())))
    return error;
  for (unsigned i = 0; i < request.lines.size(); ++i) {
    const uint64_t flags = config_flags(config, i);
    // Lines not named input or output keep their configuration.
    if (!(flags & kDirectionFlags)) continue;
    const unsigned offset = request.lines[i].offset;
    const uint64_t edflags = flags & kEdgeDetectorFlags;
    {
      std::lock_guard lock(mutex_);
      chips_[request.chip].descs[offset].flags = flags & kDescFlags;
      // A line turning output loses its debounce and edge state before the pin is reconfigured.
      if (flags & GPIO_V2_LINE_FLAG_OUTPUT) stop_edges(request.lines[i]);
    }
    configure_line(request.chip, offset, flags, config_output_value(config, i));
    if (flags & GPIO_V2_LINE_FLAG_INPUT) {
      const bool level = raw_level(request.chip, offset);
      std::lock_guard lock(mutex_);
      RequestLine& line = request.lines[i];
      const auto* debounce = config_attribute(config, i, GPIO_V2_LINE_ATTR_ID_DEBOUNCE);
      const uint32_t period = debounce ? debounce->debounce_period_us : 0;
      // Edge and debounce state is rebuilt only when the edge flags or the period change; an
      // unchanged input line keeps its pending deadline.
      if (line.edflags != edflags || line.debounce_us != period) {
        if (period && line.sw_debounced) {
          // Still debounced: only the period changes.
          line.debounce_us = period;
          // Edges newly added to a line that stays debounced still need the fifo size.
          if ((flags & kEdgeFlags) && request.capacity == 0)
            if (int error = fifo_capacity(request.buffer_size, request.capacity)) return error;
        } else {
          stop_edges(line);
          if (int error = setup_edges(request, line, config, i, flags, level)) return error;
        }
      }
    }
    std::lock_guard lock(mutex_);
    // Every line that names a direction takes the new edge-detector flags, inputs and outputs
    // alike.
    request.lines[i].edflags = edflags;
  }
  return 0;
}

void GpioCdev::bind(LineRequest& request, int fd) {
  std::lock_guard lock(mutex_);
  request.fd = fd;
}

void GpioCdev::release(LineRequest& request) {
  std::vector<unsigned> offsets;
  {
    std::lock_guard lock(mutex_);
    // release runs from an error path and again on close; the flag makes the second call do
    // nothing.
    if (request.released) return;
    request.released = true;
    request.fd = -1;
    for (RequestLine& line : request.lines) {
      Desc& desc = chips_[request.chip].descs[line.offset];
      desc.requested = false;
      desc.consumer.clear();
      desc.flags = 0;
      stop_edges(line);
      offsets.push_back(line.offset);
    }
    // Expired weak entries are pruned along with this request.
    std::erase_if(requests_, [&request](const std::weak_ptr<LineRequest>& weak) {
      auto live = weak.lock();
      return !live || live.get() == &request;
    });
  }
  // Blocked readers wake and, finding nothing queued, return EBADF; the pins are freed after the
  // lock is dropped.
  events_changed_.notify_all();
  if (GpioPins* gpio_pins = pins(); gpio_pins && chips_[request.chip].header)
    for (unsigned offset : offsets) gpio_pins->free_line(offset);
}

void install_gpio_cdev(Board& board) {
  auto cdev = std::make_shared<GpioCdev>(board);
  board.add_model("gpio_cdev", cdev);
  // install needs shared_from_this, so it runs only after make_shared has created the owner.
  cdev->install();
}

}  // namespace pinwork::sim
