/*
 * Simulates the kernel's sysfs GPIO tree on a Board. install() registers the export and unexport
 * nodes, the chip's base/label/ngpio nodes, a resolver that builds per-pin nodes on demand, and a
 * listener on the GPIO block. Exporting claims the line through the character-device model and
 * adds the pin's folder. Value files are tracked per OpenFile with a generation and an event
 * count, so poll() reports POLLPRI until a read from the start takes the event. The pins_,
 * value_files_ and writes_ state is guarded by mutex_, while calls into the GPIO block and the
 * board's node table are made outside it.
 */
#include "sim/sysfs_gpio.hpp"

#include <cstdlib>
#include <cstring>

namespace pinwork::sim {

namespace {

// sysfs compares attribute words ignoring one trailing line feed.
std::string word_of(std::string text) {
  // Only one line feed is dropped: "out\n\n" becomes "out\n", which then matches no keyword.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A whole number in C notation (0x.., 0..), as the kernel parses export and value writes.
bool parse_number(const std::string& text, long& value) {
  std::string word = word_of(text);
  if (word.empty()) return false;
  char* end = nullptr;
  // strtol sets errno only on failure, so errno is cleared first. Base 0 reads "0x1f" as 31 and
  // "017" as 15. The end check rejects trailing text such as "17 ".
  errno = 0;
  value = std::strtol(word.c_str(), &end, 0);
  return errno == 0 && *end == '\0';
}

// Serves text from the file's position and advances it, returning 0 at or past the end. For
// example, "in\n" at position 1 with count 10 copies 2 bytes and leaves the position at 3.
ssize_t read_text(const std::string& text, OpenFile& file, void* buf, size_t count) {
  if (file.position >= static_cast<off_t>(text.size())) return 0;
  size_t n = std::min(count, text.size() - static_cast<size_t>(file.position));
  std::memcpy(buf, text.data() + file.position, n);
  file.position += static_cast<off_t>(n);
  return static_cast<ssize_t>(n);
}

class ExportNode : public Node {
 public:
  ExportNode(std::shared_ptr<SysfsGpio> tree, bool do_export)
      : Node(Access::write_only), tree_(std::move(tree)), export_(do_export) {}
  ssize_t write(OpenFile& file, const void* buf, size_t count) override {
    std::string text(static_cast<const char*>(buf), count);
    tree_->record_write(file.path, text);
    // Returns the full count on success or a negative errno, as export_pin decides.
    return tree_->export_pin(text, export_);
  }

 private:
  std::shared_ptr<SysfsGpio> tree_;
  bool export_;
};

class AttributeNode : public Node {
 public:
  AttributeNode(std::shared_ptr<SysfsGpio> tree, unsigned gpio, std::string attribute)
      : tree_(std::move(tree)), gpio_(gpio), attribute_(std::move(attribute)) {}
  int opened(OpenFile& file) override {
    // Only value files are registered with the tree, so only they can fail to open, with -ENOENT
    // on an unexported pin.
    return attribute_ == "value" ? tree_->open_value(gpio_, file) : 0;
  }
  void closed(OpenFile& file) override {
    if (attribute_ == "value") tree_->close_value(file);
  }
  ssize_t read(OpenFile& file, void* buf, size_t count) override {
    return tree_->read_attribute(gpio_, attribute_, file, buf, count);
  }
  ssize_t write(OpenFile& file, const void* buf, size_t count) override {
    std::string text(static_cast<const char*>(buf), count);
    tree_->record_write(file.path, text);
    return tree_->write_attribute(gpio_, attribute_, text);
  }
  short ready(OpenFile& file, short events) override {
    return attribute_ == "value" ? tree_->value_ready(file, events) : Node::ready(file, events);
  }

 private:
  std::shared_ptr<SysfsGpio> tree_;
  unsigned gpio_;
  std::string attribute_;
};

}  // namespace

void SysfsGpio::install() {
  // shared_from_this needs the tree to be owned by a shared_ptr already, which install_sysfs_gpio
  // sees to. The lambdas hold self, so they keep the tree alive.
  auto self = shared_from_this();
  board_.add_node(std::string(kRoot) + "/export", std::make_shared<ExportNode>(self, true));
  board_.add_node(std::string(kRoot) + "/unexport", std::make_shared<ExportNode>(self, false));
  add_chip_nodes();
  board_.add_resolver(std::string(kRoot) + "/gpio",
                      [self](const std::string& path) { return self->resolve(path); });
  if (GpioPins* gpio = pins())
    gpio->add_listener([self](const sim::Edge& edge) { self->on_level(edge); });
}

void SysfsGpio::add_chip_nodes() {
  // The chip's folder is named by the base, for example gpiochip512 for base 512.
  const std::string chip = std::string(kRoot) + "/gpiochip" + std::to_string(base_);
  board_.add_node(chip + "/base", std::make_shared<TextNode>(std::to_string(base_) + "\n"));
  board_.add_node(chip + "/label", std::make_shared<TextNode>(label_ + "\n"));
  board_.add_node(chip + "/ngpio",
                  std::make_shared<TextNode>(std::to_string(GpioPins::kPins) + "\n"));
}

void SysfsGpio::set_base(int32_t base) {
  // The old chip nodes and pin folders are named by the old base, so they are collected before
  // base_ changes. They are removed after the lock is released.
  const std::string chip = std::string(kRoot) + "/gpiochip" + std::to_string(base_);
  for (const char* name : {"/base", "/label", "/ngpio"}) board_.remove_node(chip + name);
  std::vector<std::string> folders;
  std::vector<unsigned> dropped;
  {
    std::lock_guard lock(mutex_);
    for (unsigned gpio = 0; gpio < GpioPins::kPins; ++gpio) {
      if (pins_[gpio].exported) {
        folders.push_back(std::string(kRoot) + "/gpio" + std::to_string(base_ + gpio));
        dropped.push_back(gpio);
      }
      // Pins are only marked unexported; open value files go stale because read_attribute and
      // value_ready check exported.
      pins_[gpio].exported = false;
    }
    base_ = base;
  }
  for (const auto& folder : folders) board_.remove_node(folder);
  if (GpioCdev* lines = cdev())
    for (unsigned gpio : dropped) lines->free_from_sysfs(gpio);
  add_chip_nodes();
}

int32_t SysfsGpio::base() {
  std::lock_guard lock(mutex_);
  return base_;
}

std::vector<std::string> SysfsGpio::writes() {
  std::lock_guard lock(mutex_);
  return {writes_.begin(), writes_.end()};
}

void SysfsGpio::clear_writes() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

void SysfsGpio::record_write(const std::string& path, const std::string& data) {
  std::lock_guard lock(mutex_);
  writes_.push_back(path + " " + data);
  // Drops the oldest record once the deque exceeds kWriteCapacity.
  if (writes_.size() > kWriteCapacity) writes_.pop_front();
}

std::shared_ptr<Node> SysfsGpio::resolve(const std::string& path) {
  // <root>/gpio<N> or <root>/gpio<N>/<attribute>, N being the pin's sysfs number
  const std::string rest = path.substr(std::strlen(kRoot) + 5);
  const auto slash = rest.find('/');
  long number;
  // parse_number runs first, so rest[0] is read only when rest is non-empty. The digit test
  // rejects forms strtol accepts, such as "-3", "+5" or " 5".
  if (!parse_number(rest.substr(0, slash), number) || rest[0] < '0' || rest[0] > '9')
    return nullptr;
  std::lock_guard lock(mutex_);
  // With base 512, path number 520 maps to pin 8.
  const long gpio = number - base_;
  if (gpio < 0 || gpio >= static_cast<long>(GpioPins::kPins) || !pins_[gpio].exported)
    return nullptr;
  // The folder itself, with or without a trailing slash, is a plain Node.
  if (slash == std::string::npos || slash + 1 == rest.size()) return std::make_shared<Node>();
  const std::string attribute = rest.substr(slash + 1);
  if (attribute != "direction" && attribute != "edge" && attribute != "value" &&
      attribute != "active_low")
    return nullptr;
  return std::make_shared<AttributeNode>(shared_from_this(), static_cast<unsigned>(gpio),
                                         attribute);
}

ssize_t SysfsGpio::export_pin(const std::string& text, bool do_export) {
  long number;
  if (!parse_number(text, number)) return -EINVAL;
  long gpio;
  {
    std::lock_guard lock(mutex_);
    gpio = number - base_;
  }
  // Numbers outside base_ .. base_+kPins-1 are rejected before any state or claim changes.
  if (gpio < 0 || gpio >= static_cast<long>(GpioPins::kPins)) return -EINVAL;
  // An export requests the line from the kernel like a character-device request does:
  // one holder at a time.
  GpioCdev* lines = cdev();
  if (do_export && lines && !lines->claim_for_sysfs(static_cast<unsigned>(gpio))) return -EBUSY;
  {
    std::lock_guard lock(mutex_);
    Pin& pin = pins_[gpio];
    if (do_export) {
      pin.exported = true;
      // A new generation makes value files opened under an earlier export stale.
      ++pin.generation;
    } else {
      // Unexporting a pin that is not exported fails. No claim was taken on this path, so none is
      // released.
      if (!pin.exported) return -EINVAL;
      pin.exported = false;
    }
    // Freeing the line clears its trigger and its active-low flag.
    pin.trigger = Trigger::none;
    pin.active_low = false;
  }
  if (!do_export && lines) lines->free_from_sysfs(static_cast<unsigned>(gpio));
  // The pin's folder comes and goes with the export (outside our lock: the board
  // takes its own lock first when it resolves paths into this tree).
  const std::string folder = std::string(kRoot) + "/gpio" + std::to_string(number);
  if (do_export) {
    board_.add_node(folder, std::make_shared<Node>());
  } else {
    board_.remove_node(folder);
    // Files still open on an unexported pin report an error to their pollers.
    wake_pin(static_cast<unsigned>(gpio));
  }
  // Reports the whole write, line feed included, as consumed.
  return static_cast<ssize_t>(text.size());
}

ssize_t SysfsGpio::read_attribute(unsigned gpio, const std::string& attribute, OpenFile& file,
                                  void* buf, size_t count) {
  // The block is asked before our lock, as every call into it is made: a change there
  // returns only after the block's listeners, this model among them, heard of it.
  GpioPins* gpio_pins = pins();
  // Without a GPIO block, direction reads "in" and the level reads low.
  const bool output = gpio_pins && gpio_pins->direction(gpio) == GpioPins::Direction::output;
  const bool level = gpio_pins && gpio_pins->level(gpio);
  std::string text;
  std::lock_guard lock(mutex_);
  const Pin& pin = pins_[gpio];
  if (attribute == "edge") {
    static constexpr const char* kNames[] = {"none", "rising", "falling", "both"};
    // The index relies on Trigger's order: none, rising, falling, both.
    text = std::string(kNames[static_cast<int>(pin.trigger)]) + "\n";
  } else if (attribute == "active_low") {
    text = pin.active_low ? "1\n" : "0\n";
  } else if (attribute == "direction") {
    text = output ? "out\n" : "in\n";
  } else {
    // The level is inverted when active_low is set: a high line then reads "0\n".
    text = level != pin.active_low ? "1\n" : "0\n";
    auto it = value_files_.find(&file);
    // Gives -ENODEV to files from an earlier export, files on an unexported pin, and files never
    // registered by open_value.
    if (it == value_files_.end() || !pin.exported || it->second.generation != pin.generation)
      return -ENODEV;
    // The kernel renders the attribute, and so takes the pending event, only for a read
    // from the start; a read further on (at end of file, say) leaves the event pending.
    if (file.position == 0) {
      it->second.seen = pin.events;
      it->second.read_once = true;
    }
  }
  return read_text(text, file, buf, count);
}

ssize_t SysfsGpio::write_attribute(unsigned gpio, const std::string& attribute,
                                   const std::string& text) {
  const std::string word = word_of(text);
  const auto size = static_cast<ssize_t>(text.size());
  GpioPins* gpio_pins = pins();
  // Without a GPIO block, every attribute write fails with -EIO.
  if (!gpio_pins) return -EIO;
  if (attribute == "edge") {
    static const std::map<std::string, Trigger> kTriggers = {{"none", Trigger::none},
                                                             {"rising", Trigger::rising},
                                                             {"falling", Trigger::falling},
                                                             {"both", Trigger::both}};
    auto it = kTriggers.find(word);
    if (it == kTriggers.end()) return -EINVAL;
    const bool output = gpio_pins->direction(gpio) == GpioPins::Direction::output;
    std::lock_guard lock(mutex_);
    Trigger& trigger = pins_[gpio].trigger;
    // Re-setting the current trigger succeeds without checking the direction.
    if (it->second == trigger) return size;
    // The pin's interrupt can only be requested on an input.
    if (it->second != Trigger::none && output) {
      // A failed request leaves the trigger at none, not at its previous value.
      trigger = Trigger::none;
      return -EIO;
    }
    trigger = it->second;
    return size;
  }
  long number;
  if (attribute == "active_low") {
    if (!parse_number(text, number)) return -EINVAL;
    std::lock_guard lock(mutex_);
    // Any nonzero number, such as "2", turns active-low on.
    pins_[gpio].active_low = number != 0;
    return size;
  }
  if (attribute == "direction") {
    if (word == "in") {
      gpio_pins->make_input(gpio);
    } else if (word == "out" || word == "low" || word == "high") {
      // The level is set before the pin becomes an output, so the first driven level is the
      // requested one; "out" and "low" both drive low.
      gpio_pins->drive(gpio, word == "high");
      gpio_pins->make_output(gpio);
    } else {
      return -EINVAL;
    }
    // Keeps the character-device model's view of the direction in step with this write.
    if (GpioCdev* lines = cdev()) lines->note_direction(gpio, word != "in");
    return size;
  }
  const bool parsed = parse_number(text, number);
  // Direction is checked before the parse result, so junk written to an input pin gives -EPERM,
  // not -EINVAL.
  if (gpio_pins->direction(gpio) != GpioPins::Direction::output) return -EPERM;
  if (!parsed) return -EINVAL;
  bool active_low;
  {
    std::lock_guard lock(mutex_);
    active_low = pins_[gpio].active_low;
  }
  // Logical values map through active_low: with active_low set, writing "1" drives the line low.
  gpio_pins->drive(gpio, (number != 0) != active_low);
  return size;
}

int SysfsGpio::open_value(unsigned gpio, OpenFile& file) {
  std::lock_guard lock(mutex_);
  if (!pins_[gpio].exported) return -ENOENT;
  // seen starts at the current count with read_once false, so a new file reports an event until
  // its first read from the start.
  value_files_[&file] = {gpio, pins_[gpio].generation, pins_[gpio].events, false};
  return 0;
}

void SysfsGpio::close_value(OpenFile& file) {
  std::lock_guard lock(mutex_);
  value_files_.erase(&file);
}

short SysfsGpio::value_ready(OpenFile& file, short events) {
  std::lock_guard lock(mutex_);
  // Reading and writing are never blocked; only the requested POLLIN and POLLOUT bits are echoed.
  short ready = events & (POLLIN | POLLOUT);
  auto it = value_files_.find(&file);
  if (it == value_files_.end()) return ready | POLLERR;
  const Pin& pin = pins_[it->second.gpio];
  const bool stale = !pin.exported || it->second.generation != pin.generation;
  if (stale || !it->second.read_once || it->second.seen != pin.events)
    ready |= (events & POLLPRI) | POLLERR;
  return ready;
}

void SysfsGpio::on_level(const sim::Edge& edge) {
  {
    std::lock_guard lock(mutex_);
    // Edges for lines beyond this tree's pins are ignored.
    if (edge.gpio >= GpioPins::kPins) return;
    Pin& pin = pins_[edge.gpio];
    // Triggers compare logical values: with active_low set and edge "rising", a physical falling
    // edge counts.
    const bool value = edge.level != pin.active_low;
    const bool matches = pin.trigger == Trigger::both ||
                         (pin.trigger == Trigger::rising && value) ||
                         (pin.trigger == Trigger::falling && !value);
    if (!pin.exported || !matches) return;
    ++pin.events;
  }
  // Called after the block above releases the lock, because wake_pin takes the same lock.
  wake_pin(edge.gpio);
}

void SysfsGpio::wake_pin(unsigned gpio) {
  // Under the lock, so a file being closed is never woken after its descriptor went away.
  std::lock_guard lock(mutex_);
  for (const auto& [file, value] : value_files_)
    if (value.gpio == gpio) file->wake();
}

void install_sysfs_gpio(Board& board) {
  // The tree is created through make_shared before install(), which calls shared_from_this.
  auto tree = std::make_shared<SysfsGpio>(board);
  board.add_model("sysfs_gpio", tree);
  tree->install();
}

void set_sysfs_gpio_base(int32_t base) {
  // Without a current board or without the model, this does nothing; sysfs_gpio_base then returns
  // 0 and sysfs_gpio_writes returns an empty list.
  if (Board* board = current())
    if (auto* tree = board->model<SysfsGpio>("sysfs_gpio")) tree->set_base(base);
}

int32_t sysfs_gpio_base() {
  Board* board = current();
  auto* tree = board ? board->model<SysfsGpio>("sysfs_gpio") : nullptr;
  return tree ? tree->base() : 0;
}

std::vector<std::string> sysfs_gpio_writes() {
  Board* board = current();
  auto* tree = board ? board->model<SysfsGpio>("sysfs_gpio") : nullptr;
  return tree ? tree->writes() : std::vector<std::string>{};
}

void clear_sysfs_gpio_writes() {
  if (Board* board = current())
    if (auto* tree = board->model<SysfsGpio>("sysfs_gpio")) tree->clear_writes();
}

}  // namespace pinwork::sim
