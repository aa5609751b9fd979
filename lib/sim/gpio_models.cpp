/*
 * Installs a simulated board's GPIO, PWM and clock register blocks at their physical pages, and
 * gives tests helpers that reach them through the current board. install_gpio_models picks the RP1
 * layout or the older SoC layout, adds each block both at a page and as a named model, records the
 * pages in an AreaPages model, and adds /dev/mem plus a gpiomem node with its window. The helpers
 * look up the current board's models by name on every call and return false, 0, empty or nullptr
 * when there is no board or model. The fault switches are process-wide atomics that outlive any
 * one board.
 */
#include <atomic>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "base/split_lines.hpp"
#include "sim/faults.hpp"
#include "sim/gpio_block.hpp"
#include "sim/pwm_blocks.hpp"
#include "sim/rp1_block.hpp"
#include "sim/rp1_pwm.hpp"

namespace pinwork::sim {

namespace {

// One flag per Area, indexed by area_number, the same five slots as AreaPages.
std::atomic<bool> g_mapping_fails[5] = {};
std::atomic<bool> g_dev_mem_missing{false};
std::atomic<bool> g_dev_mem_refused{false};
std::atomic<bool> g_pwm_clock_stuck_busy{false};

// Offsets added to the base page in the order gpio, pwm, clock, matching blocks[] in
// install_gpio_models. With base 0x3F000 the blocks land at 0x3F200, 0x3F20C and 0x3F101.
// page[0..2] receives them in the same order, so register_page finds them only if those indices
// are the Area numbers of gpio, pwm and clock.
constexpr uint32_t kPageOffsets[] = {0x200, 0x20C, 0x101};
constexpr uint32_t kRp1GpioPage = 0x1f000d0, kRp1Pwm0Page = 0x1f00098;

// The physical page of each area on the board (0: the board has none).
struct AreaPages {
  uint32_t page[5] = {};
};

int area_number(Area area) { return static_cast<int>(area); }

// /dev/mem: root only (crw-r----- root kmem), so a normal user's open fails.
class DevMemNode : public Node {
 public:
  // The flag is read at each open, so refuse_dev_mem affects later opens on any board.
  int opened(OpenFile&) override { return g_dev_mem_refused ? -EACCES : 0; }
};

// The peripheral base page of the board's SoC: the chip's own, or for the 2015 boards
// taken from their cpuinfo text.
uint32_t base_page(Board& board) {
  // A nonzero page in the board files is used as is. Otherwise the whole /proc/cpuinfo node is
  // read in 4096-byte chunks until read returns 0 or less.
  if (board.files().peripheral_page != 0) return board.files().peripheral_page;
  auto node = board.find("/proc/cpuinfo");
  if (!node) return 0x20000;
  OpenFile file;
  std::string content;
  char chunk[4096];
  ssize_t n;
  while ((n = node->read(file, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<size_t>(n));
  for (const auto& line : base::split_lines(content)) {
    // Only the first line that starts with "Hardware" decides. Its value after the colon is
    // trimmed on both sides and uppercased. An empty value becomes "", which gives 0x20000.
    if (line.rfind("Hardware", 0) != 0) continue;
    const auto start = line.find_first_not_of(" \t", line.find(':') + 1);
    const std::string soc = start == std::string::npos ? "" : line.substr(start);
    return Upper(soc.substr(0, soc.find_last_not_of(" \t") + 1)) == "BCM2709" ? 0x3F000 : 0x20000;
  }
  return 0x20000;
}

GpioPins* gpio_pins() {
  Board* board = current();
  return board ? board->model<GpioPins>("gpio_pins") : nullptr;
}

// Each name matches an add_model call of install_gpio_models or install_rp1_models. A board with
// the RP1 never adds "gpio", "pwm" or "clock", and the others never add "rp1" or "rp1_pwm".
RegisterBlock* area_block(Area area) {
  Board* board = current();
  if (!board) return nullptr;
  switch (area) {
    case Area::gpio: return board->model<GpioBlock>("gpio");
    case Area::rp1: return board->model<Rp1Block>("rp1");
    case Area::pwm: return board->model<RegisterBlock>("pwm");
    case Area::clock: return board->model<RegisterBlock>("clock");
    case Area::rp1_pwm: return board->model<RegisterBlock>("rp1_pwm");
  }
  // Reached only for an Area value outside the listed cases.
  return nullptr;
}

void add_dev_mem(Board& board) {
  board.add_node("/dev/mem", std::make_shared<DevMemNode>());
  // If fail_dev_mem was switched on before this board existed, the node is hidden from the start.
  if (dev_mem_missing()) board.set_missing("/dev/mem", true);
}

// The Pi 5 family: the header's GPIO in the RP1 I/O chip, reached through PCIe.
void install_rp1_models(Board& board) {
  auto gpio = std::make_shared<Rp1Block>();
  auto pwm = std::make_shared<Rp1PwmBlock>();
  board.add_block(kRp1GpioPage, gpio.get());
  board.add_block(kRp1Pwm0Page, pwm.get());
  board.add_model("rp1", gpio);
  board.add_model("rp1_pwm", std::static_pointer_cast<RegisterBlock>(pwm));
  // The same Rp1Block serves as both "rp1" and "gpio_pins", so the pin helpers and rp1_words reach
  // one object.
  board.add_model("gpio_pins", std::static_pointer_cast<GpioPins>(gpio));
  // Only the rp1 and rp1_pwm slots are set, so the gpio, pwm and clock pages of an RP1 board read
  // as 0.
  auto pages = std::make_shared<AreaPages>();
  pages->page[area_number(Area::rp1)] = kRp1GpioPage;
  pages->page[area_number(Area::rp1_pwm)] = kRp1Pwm0Page;
  board.add_model("area_pages", pages);
  add_dev_mem(board);
  board.add_node("/dev/gpiomem0", std::make_shared<Node>());
  board.set_window("/dev/gpiomem0", kRp1GpioPage, rp1::kWindowPages);
  // The pwm-rp1 driver directory and its device exist only when the board files enable PWM0 on the
  // RP1.
  if (board.files().rp1_pwm0_enabled) {
    const std::string driver = "/sys/bus/platform/drivers/pwm-rp1";
    board.add_node(driver, std::make_shared<Node>());
    board.add_node(driver + "/1f00098000.pwm", std::make_shared<Node>());
  }
}

}  // namespace

bool mapping_fails(Area area) { return g_mapping_fails[area_number(area)]; }
bool dev_mem_missing() { return g_dev_mem_missing; }
bool pwm_clock_stuck_busy() { return g_pwm_clock_stuck_busy; }

void install_gpio_models(Board& board) {
  if (board.files().rp1) {
    install_rp1_models(board);
    return;
  }
  const uint32_t base = base_page(board);
  auto gpio = std::make_shared<GpioBlock>(board.files().bcm2711);
  auto pwm = std::make_shared<PwmBlock>();
  auto clock = std::make_shared<ClockBlock>();
  RegisterBlock* blocks[] = {gpio.get(), pwm.get(), clock.get()};
  for (int i = 0; i < 3; ++i) board.add_block(base + kPageOffsets[i], blocks[i]);
  board.add_model("gpio", gpio);
  board.add_model("gpio_pins", std::static_pointer_cast<GpioPins>(gpio));
  board.add_model("pwm", std::static_pointer_cast<RegisterBlock>(pwm));
  board.add_model("clock", std::static_pointer_cast<RegisterBlock>(clock));
  auto pages = std::make_shared<AreaPages>();
  for (int i = 0; i < 3; ++i) pages->page[i] = base + kPageOffsets[i];
  board.add_model("area_pages", pages);
  add_dev_mem(board);
  board.add_node("/dev/gpiomem", std::make_shared<Node>());
  // The /dev/gpiomem window is a single page that covers the GPIO block only.
  board.set_window("/dev/gpiomem", base + kPageOffsets[area_number(Area::gpio)], 1);
}

void set_input(unsigned gpio, bool level) {
  if (GpioPins* block = gpio_pins()) block->set_input(gpio, level);
}

void release_input(unsigned gpio) {
  if (GpioPins* block = gpio_pins()) block->release_input(gpio);
}

bool connect(unsigned gpio_a, unsigned gpio_b) {
  GpioPins* block = gpio_pins();
  return block && block->connect(gpio_a, gpio_b);
}

void disconnect(unsigned gpio_a, unsigned gpio_b) {
  if (GpioPins* block = gpio_pins()) block->disconnect(gpio_a, gpio_b);
}

std::vector<unsigned> wire_conflicts() {
  GpioPins* block = gpio_pins();
  std::vector<unsigned> gpios;
  // Each pass takes the lowest set bit of the conflict mask as a GPIO number and then clears it.
  // For example, mask 0b1010 gives {1, 3}.
  for (uint64_t left = block ? block->wire_conflicts() : 0; left; left &= left - 1)
    gpios.push_back(static_cast<unsigned>(__builtin_ctzll(left)));
  return gpios;
}

bool pin_level(unsigned gpio) {
  GpioPins* block = gpio_pins();
  return block && block->level(gpio);
}

uint32_t pin_function(unsigned gpio) {
  GpioPins* block = gpio_pins();
  return block ? block->function(gpio) : 0;
}

uint32_t pin_pull(unsigned gpio) {
  GpioPins* block = gpio_pins();
  return block ? block->pull(gpio) : 0;
}

uint64_t level_reads(unsigned gpio) {
  GpioPins* block = gpio_pins();
  return block ? block->level_reads(gpio) : 0;
}

uint32_t register_word(Area area, uint32_t index) {
  RegisterBlock* block = area_block(area);
  // index counts 32-bit words, 1024 per page, and an index past the block's last word reads as 0.
  // The relaxed atomic load reads the word whole but imposes no ordering.
  if (!block || index >= block->pages() * 1024) return 0;
  return __atomic_load_n(&block->words()[index], __ATOMIC_RELAXED);
}

volatile uint32_t* register_address(Area area, uint32_t index) {
  RegisterBlock* block = area_block(area);
  return block && index < block->pages() * 1024 ? block->words() + index : nullptr;
}

uint32_t register_page(Area area) {
  Board* board = current();
  const AreaPages* pages = board ? board->model<AreaPages>("area_pages") : nullptr;
  // Gives 0 with no board, with no AreaPages model, or for an area the board lacks.
  return pages ? pages->page[area_number(area)] : 0;
}

Rp1Words rp1_words(unsigned gpio) {
  Board* board = current();
  Rp1Block* block = board ? board->model<Rp1Block>("rp1") : nullptr;
  return block ? block->registers(gpio) : Rp1Words{};
}

std::vector<Edge> edges() {
  GpioPins* block = gpio_pins();
  return block ? block->edges() : std::vector<Edge>{};
}

std::vector<Edge> edges(unsigned gpio) {
  std::vector<Edge> of_pin;
  // Filters the full edge list by GPIO and keeps its order.
  for (const Edge& edge : edges())
    if (edge.gpio == gpio) of_pin.push_back(edge);
  return of_pin;
}

void clear_edges() {
  if (GpioPins* block = gpio_pins()) block->clear_edges();
}

void fail_mapping(Area area, bool fail) { g_mapping_fails[area_number(area)] = fail; }

void fail_dev_mem(bool fail) {
  // The global covers boards made later, through add_dev_mem, and the next line hides or restores
  // the node on the current board.
  g_dev_mem_missing = fail;
  if (Board* board = current()) board->set_missing("/dev/mem", fail);
}

void refuse_dev_mem(bool refuse) { g_dev_mem_refused = refuse; }

void stick_pwm_clock_busy(bool stuck) { g_pwm_clock_stuck_busy = stuck; }

}  // namespace pinwork::sim
