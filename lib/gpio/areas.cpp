#include "gpio/areas.hpp"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <mutex>
#include <pinwork/pinwork.hpp>

#include "base/load_probe.hpp"
#include "base/os.hpp"
#include "base/regs.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/register_locks.hpp"
#include "gpio/rp1_mapping.hpp"

namespace pinwork {

namespace gpio {

std::atomic<volatile uint32_t*> g_gpio_map{nullptr};
std::atomic<volatile uint32_t*> g_pwm_map{nullptr};
std::atomic<volatile uint32_t*> g_clk_map{nullptr};

namespace {

std::atomic<int32_t> g_mem_fd{-1};

// Mapping and unmapping from two threads at once must not map twice or close a
// descriptor the other still maps from. Never destroyed: the exit unmaps at process end.
std::mutex& mapping_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Held shared by each sample under way, exclusively by the close once it has cleared the
// references. Never destroyed, like the mapping lock.
std::shared_mutex& sample_lock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}

constexpr std::atomic<volatile uint32_t*>* kAreas[] = {&g_gpio_map, &g_pwm_map, &g_clk_map};

// Clears every area reference, so later accesses refuse. The pages themselves stay
// mapped until the process ends: a thread that loaded a reference just before may still
// be completing its one access, and must find the page there.
void release_areas() {
  for (auto* area : kAreas) area->store(nullptr);
}

// The area for one access, loaded once; null (after the refusal line) when unmapped or
// idx is beyond the last word.
volatile uint32_t* accept(const std::atomic<volatile uint32_t*>& area, uint32_t idx, uint32_t last,
                          const char* op) {
  volatile uint32_t* words = area.load(std::memory_order_relaxed);
  if (words && idx <= last) return words;
  LOG_Line(Log_ERROR, std::string(op) + ": not initialized or regidx not valid: " + UNum2Str(idx));
  return nullptr;
}

}  // namespace

GpioAreaSample::GpioAreaSample() : hold_(sample_lock()), words_(gpio_area()) {}

uint32_t gpio_last_index() { return pin_chip().last_index(); }

uint32_t pwm_last_index() { return pin_chip().pwm().last_index(); }

void gpio_reg_update(uint32_t idx, uint32_t clear, uint32_t bits) {
  volatile uint32_t* words = accept(g_gpio_map, idx, gpio_last_index(), "valid_gpio_regidx");
  if (!words) return;
  std::lock_guard lock(gpio_word_lock());
  reg_store(words + idx, (reg_load(words + idx) & ~clear) | bits);
}

void reset_area_state() {
  g_mem_fd = -1;
  for (auto* area : kAreas) area->store(nullptr);
}

}  // namespace gpio

using namespace gpio;

namespace {

// Without root, the gpio group's /dev/gpiomem still maps the GPIO page (at offset 0):
// enough for pins, pulls and edges, not for the PWM block and its clock. On failure the
// caller reports /dev/mem and closes the descriptor.
int32_t map_gpio_from_gpiomem() {
  g_mem_fd = os::open("/dev/gpiomem", O_RDWR | O_SYNC | O_CLOEXEC, 0);
  if (g_mem_fd < 0) return -1;
  void* words = os::map_page(g_mem_fd, 0);
  if (words == MAP_FAILED) return -2;
  g_gpio_map.store(static_cast<volatile uint32_t*>(words));
  LOG_Line(Log_WARNING,
           "rpi_mmap_init, /dev/mem not accessible: GPIO mapped from /dev/gpiomem, PWM and clock "
           "registers need root");
  return 0;
}

}  // namespace

int32_t rpi_mmap_init() {
  std::lock_guard lock(mapping_lock());
  // Mapped once (by the start, or an earlier call), the areas stay in use as they are.
  if (gpio_area()) {
    LOG_Line(LOG_INFO, "rpi_mmap_init, init successful");
    return 0;
  }
  int32_t result = -1;
  int mapping_errno = 0;
  if (target_is_arm() && pins_on_rp1()) {
    int32_t fd = -1;
    result = map_rp1_areas(fd, mapping_errno);
    g_mem_fd = fd;
  } else if (target_is_arm()) {
    const auto base = static_cast<uint32_t>(peripheral_base_page());
    g_mem_fd = os::open("/dev/mem", O_RDWR | O_SYNC | O_CLOEXEC, 0666);
    if (g_mem_fd >= 0) {
      result = -2;
      const uint32_t offsets[] = {kGpioPageOffset, kPwmPageOffset, kClkPageOffset};
      bool all_mapped = true;
      for (int i = 0; i < 3; ++i) {
        void* words = os::map_page(g_mem_fd, base + offsets[i]);
        if (words == MAP_FAILED) {
          mapping_errno = errno;
          all_mapped = false;
        } else if (i > 0 && !os::word_answers(static_cast<volatile uint32_t*>(words))) {
          // A machine without the PWM block or its clock manager (an emulator) faults on
          // every load there: that area stays unmapped, the pins work on.
          LOG_Line(Log_WARNING, "rpi_mmap_init, no answer from the registers at 0x" +
                                    Num2Hex(uint64_t{base + offsets[i]} * 4096, 8) +
                                    ": hardware PWM left unmapped");
        } else {
          kAreas[i]->store(static_cast<volatile uint32_t*>(words));
        }
      }
      if (all_mapped) result = 0;
    } else if (errno == EACCES || errno == EPERM) {
      if (map_gpio_from_gpiomem() == 0) return 0;
    }
  }
  if (result == 0) {
    LOG_Line(LOG_INFO, "rpi_mmap_init, init successful");
    return 0;
  }
  if (result == -1)
    LOG_Line(Log_ERROR,
             "rpi_mmap_init, can not open /dev/mem on target CPU arm, result: " + Num2Str(result));
  else
    LOG_Line(Log_ERROR, "rpi_mmap_init, mmap fpgeterrno: " + Num2Str(mapping_errno) +
                            " result: " + Num2Str(result));
  // Nothing half-mapped stays in use: the references are cleared and /dev/mem closed.
  release_areas();
  if (int32_t fd = g_mem_fd.exchange(-1); fd >= 0) os::close(fd);
  return result;
}

void rpi_mmap_close() {
  std::lock_guard lock(mapping_lock());
  // Forgotten once closed, so a second close cannot hit a descriptor reused meanwhile.
  if (int32_t fd = g_mem_fd.exchange(-1); fd >= 0) os::close(fd);
  release_areas();
  // Samples that loaded the area before it was cleared end before the close does.
  std::unique_lock{sample_lock()}.unlock();
  LOG_Line(LOG_INFO, "rpi_mmap_close, successful " + Num2Str(0));
}

bool valid_gpio_regidx(uint32_t idx) {
  return accept(g_gpio_map, idx, gpio_last_index(), "valid_gpio_regidx") != nullptr;
}

bool valid_pwm_regidx(uint32_t idx) {
  return accept(g_pwm_map, idx, pwm_last_index(), "valid_pwm_regidx") != nullptr;
}

bool valid_clk_regidx(uint32_t idx) {
  return accept(g_clk_map, idx, kClkLastIndex, "valid_clk_regidx") != nullptr;
}

uint32_t gpio_reg_read(uint32_t idx) {
  volatile uint32_t* words = accept(g_gpio_map, idx, gpio_last_index(), "valid_gpio_regidx");
  return words ? reg_load(words + idx) : 0;
}

void gpio_reg_write(uint32_t idx, uint32_t value, bool and_mask, bool modify) {
  if (modify) {
    if (and_mask)
      gpio_reg_update(idx, ~value, 0);
    else
      gpio_reg_update(idx, 0, value);
    return;
  }
  if (volatile uint32_t* words = accept(g_gpio_map, idx, gpio_last_index(), "valid_gpio_regidx"))
    reg_store(words + idx, value);
}

uint32_t pwm_reg_read(uint32_t idx) {
  volatile uint32_t* words = accept(g_pwm_map, idx, pwm_last_index(), "valid_pwm_regidx");
  return words ? reg_load(words + idx) : 0;
}

uint32_t pwm_reg_write(uint32_t idx, uint32_t value) {
  if (volatile uint32_t* words = accept(g_pwm_map, idx, pwm_last_index(), "valid_pwm_regidx"))
    reg_store(words + idx, value);
  return 0;
}

uint32_t clk_reg_read(uint32_t idx) {
  volatile uint32_t* words = accept(g_clk_map, idx, kClkLastIndex, "valid_clk_regidx");
  return words ? reg_load(words + idx) : 0;
}

uint32_t clk_reg_write(uint32_t idx, uint32_t value) {
  if (volatile uint32_t* words = accept(g_clk_map, idx, kClkLastIndex, "valid_clk_regidx"))
    reg_store(words + idx, value);
  return 0;
}

void gpio_reg_locate(uint32_t family, int32_t gpio, uint32_t& offset, uint32_t& mask) {
  const auto pin = static_cast<uint32_t>(gpio);
  if (family == GPFSEL0) {
    offset = (pin % kGpioCount) / 10;
    mask = 7u << (3 * (pin % 10));
  } else {
    offset = (pin % kGpioCount) / 32;
    mask = 1u << (pin % 32);
  }
}

void gpio_reg_index(uint32_t first_index, int32_t gpio, uint32_t& index, uint32_t& mask) {
  uint32_t offset = 0;
  gpio_reg_locate(first_index, gpio, offset, mask);
  index = first_index + offset;
}

uint32_t gpio_fsel_mask(int32_t gpio, uint32_t code) {
  if (code == 0) code = 7;
  return (code & 7) << (3 * (static_cast<uint32_t>(gpio) % 10));
}

}  // namespace pinwork
