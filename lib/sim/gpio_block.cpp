/*
 * Models the GPIO register page as an array of words plus 64-bit shadow masks, one bit per pin. A
 * store by the library arrives at on_store: store applies the register's side effect (function
 * select, the GPSET/GPCLR latch, GPEDS write-one-to-clear, pull programming), and settle then
 * recomputes every pin level through nets_, records the changed pins, raises event bits and
 * rewrites GPLEV and GPEDS in the page. The GpioPins-facing methods either change the page and
 * settle under mutex_, or write registers through reg_store. set_pull keeps pulls_ and the up/down
 * masks in step, and on BCM2711 write_pull_registers mirrors them back into the four pull
 * registers.
 */
#include "sim/gpio_block.hpp"

#include "base/clock.hpp"
#include "base/regs.hpp"
#include "sim/faults.hpp"

namespace pinwork::sim {

namespace {

// These are word indices into the page, not byte offsets; each 64-pin register is a pair at an
// index and the one after it, which pair() joins.
constexpr uint32_t GPFSEL0 = 0, GPSET0 = 7, GPCLR0 = 10, GPLEV0 = 13, GPEDS0 = 16, GPREN0 = 19,
                   GPFEN0 = 22, GPHEN0 = 25, GPLEN0 = 28, GPAREN0 = 31, GPAFEN0 = 34, GPPUD = 37,
                   GPPUDCLK0 = 38, GPIO_PUP_PDN_CNTRL_REG0 = 57;
// Pin g's two-bit field sits in pull register g / 16 at shift 2 * (g % 16); GPIO 21, for example,
// is register 1, shift 10.
constexpr unsigned kPinsPerPullRegister = 16;
constexpr unsigned kPins2711 = 58;
// Bits above kPins are cut from joined pairs and from complements such as ~outputs_; the shift is
// defined only while kPins is below 64.
constexpr uint64_t kAllPins = (uint64_t{1} << GpioBlock::kPins) - 1;
constexpr uint32_t kInputCode = 0, kOutputCode = 1;
constexpr uint32_t kPullNone = GpioPins::kPullNone, kPullDown = GpioPins::kPullDown,
                   kPullUp = GpioPins::kPullUp;
// BCM2711's two-bit pull fields name the directions the other way round; 3 is reserved.
constexpr uint32_t kField2711[] = {0, 2, 1, 0};                               // pull -> field
// Field 3 decodes as no pull, and no pull encodes back as 0, so a reserved field written by the
// library reads back as 0.
constexpr uint32_t kPull2711[] = {kPullNone, kPullUp, kPullDown, kPullNone};  // field -> pull

// The pulls the SoC comes out of reset with.
uint32_t reset_pull(unsigned gpio) {
  // Each test is an inclusive upper bound tried in order: GPIO 5 gets up, GPIO 28 none, GPIO 40
  // down, and every pin above 45 up.
  if (gpio <= 8) return kPullUp;
  if (gpio <= 27) return kPullDown;
  if (gpio <= 29) return kPullNone;
  if (gpio <= 33) return kPullDown;
  if (gpio <= 36) return kPullUp;
  if (gpio <= 43) return kPullDown;
  if (gpio <= 45) return kPullNone;
  return kPullUp;
}

}  // namespace

// Sets the reset pulls, gives the BCM2711-only upper fields pull-up, writes the pull registers so
// they read back, and settles so GPLEV matches the pulls.
GpioBlock::GpioBlock(bool bcm2711) : bcm2711_(bcm2711) {
  std::lock_guard lock(mutex_);
  for (unsigned gpio = 0; gpio < kPins; ++gpio) set_pull(gpio, reset_pull(gpio));
  for (uint8_t& pull : upper_pulls_) pull = static_cast<uint8_t>(kPullUp);
  if (bcm2711_) write_pull_registers();
  settle();
  // Starting from levels_ at 0, the first settle sees every pulled-up pin rise; clearing the
  // recorder drops those power-on changes.
  record_.clear();
}

bool GpioBlock::mappable() const { return !mapping_fails(Area::gpio); }

uint32_t GpioBlock::word(uint32_t index) const {
  // Words are loaded and stored atomically and relaxed because the page is also read outside
  // mutex_, for example by function(); words() is called through a non-const this.
  return __atomic_load_n(&const_cast<GpioBlock*>(this)->words()[index], __ATOMIC_RELAXED);
}

void GpioBlock::put(uint32_t index, uint32_t value) {
  __atomic_store_n(&words()[index], value, __ATOMIC_RELAXED);
}

// Example: word 0x1 at first_index and 0x2 at the next index give bits 0 and 33.
uint64_t GpioBlock::pair(uint32_t first_index) const {
  return (word(first_index) | uint64_t{word(first_index + 1)} << 32) & kAllPins;
}

// Pin g's three-bit field is in GPFSEL word g / 10 at shift 3 * (g % 10), so GPIO 17 is in word 1
// at shift 21; only code 1 counts, so pins in an alternate function do not drive from the latch.
void GpioBlock::refresh_outputs() {
  outputs_ = 0;
  for (unsigned gpio = 0; gpio < kPins; ++gpio)
    if (((word(GPFSEL0 + gpio / 10) >> (3 * (gpio % 10))) & 7) == 1)
      outputs_ |= uint64_t{1} << gpio;
}

void GpioBlock::set_pull(unsigned gpio, uint32_t pull) {
  const uint64_t bit = uint64_t{1} << gpio;
  pulls_[gpio] = static_cast<uint8_t>(pull);
  // A pull that is neither up nor down clears the pin from both masks.
  pulled_up_ = pull == kPullUp ? pulled_up_ | bit : pulled_up_ & ~bit;
  pulled_down_ = pull == kPullDown ? pulled_down_ | bit : pulled_down_ & ~bit;
}

void GpioBlock::settle() {
  // own is the level each pin would have alone: an output takes its latch bit, an input driven
  // from outside takes driven_level_, an undriven pin is high only if pulled up; nets_ then
  // combines this with the wires between pins.
  const uint64_t undriven = ~outputs_ & ~driven_;
  const uint64_t own =
      ((outputs_ & latch_) | (~outputs_ & driven_ & driven_level_) | (undriven & pulled_up_)) &
      kAllPins;
  const uint64_t now =
      nets_.settle({outputs_, latch_, ~outputs_ & driven_, driven_level_, pulled_up_, pulled_down_},
                   own, conflicts_);
  const uint64_t changed = now ^ levels_;
  levels_ = now;
  if (changed) {
    const uint64_t rising = changed & now, falling = changed & ~now;
    // Synchronous and asynchronous edge enables both raise GPEDS here.
    events_ |=
        (rising & (pair(GPREN0) | pair(GPAREN0))) | (falling & (pair(GPFEN0) | pair(GPAFEN0)));
    const int64_t time_ns = base::monotonic_ns();
    // Clearing the lowest set bit each pass walks the changed pins upwards: changed 0b1010 records
    // GPIO 1, then GPIO 3.
    for (uint64_t left = changed; left; left &= left - 1) {
      const auto gpio = static_cast<unsigned>(__builtin_ctzll(left));
      record_.record({gpio, static_cast<bool>(now >> gpio & 1), time_ns}, true);
    }
  }
  // Level detection keeps flagging for as long as the level is there.
  events_ |= (now & pair(GPHEN0)) | (~now & pair(GPLEN0) & kAllPins);
  // GPLEV and GPEDS in the page are rewritten after every settle, so a GPEDS clear or a
  // level-detect bit shows even when no level changed.
  put(GPLEV0, static_cast<uint32_t>(now));
  put(GPLEV0 + 1, static_cast<uint32_t>(now >> 32));
  put(GPEDS0, static_cast<uint32_t>(events_));
  put(GPEDS0 + 1, static_cast<uint32_t>(events_ >> 32));
}

void GpioBlock::on_store(uint32_t index, uint32_t value) {
  std::unique_lock lock(mutex_);
  // store runs against a page that already holds value, which refresh_outputs reads back; only
  // then does settle see the new state.
  store(index, value);
  settle();  // the chip's own, not a virtual call: every store reaches here
  record_.deliver(lock);
}

// Registers not listed keep whatever the library stored in the page and have no further effect.
void GpioBlock::store(uint32_t index, uint32_t value) {
  switch (index) {
    case GPFSEL0:
    case GPFSEL0 + 1:
    case GPFSEL0 + 2:
    case GPFSEL0 + 3:
    case GPFSEL0 + 4:
    case GPFSEL0 + 5: refresh_outputs(); break;
    case GPSET0:
    case GPSET0 + 1:
      // Write-only on the chip: the page reads back 0.
      latch_ |= uint64_t{value} << (index == GPSET0 ? 0 : 32);
      put(index, 0);
      break;
    case GPCLR0:
    case GPCLR0 + 1:
      latch_ &= ~(uint64_t{value} << (index == GPCLR0 ? 0 : 32));
      put(index, 0);
      break;
    case GPEDS0:
    case GPEDS0 + 1:
      // Write 1 to clear.
      events_ &= ~(uint64_t{value} << (index == GPEDS0 ? 0 : 32));
      break;
    case GPPUDCLK0:
    case GPPUDCLK0 + 1:
      // On BCM2711 the legacy clock write is kept in the page but changes no pull.
      if (!bcm2711_) latch_pulls(index, value);
      break;
    case GPIO_PUP_PDN_CNTRL_REG0:
    case GPIO_PUP_PDN_CNTRL_REG0 + 1:
    case GPIO_PUP_PDN_CNTRL_REG0 + 2:
    case GPIO_PUP_PDN_CNTRL_REG0 + 3:
      if (bcm2711_) program_pulls(index, value);
      break;
    default: break;
  }
}

void GpioBlock::latch_pulls(uint32_t clock_index, uint32_t value) {
  const unsigned n = clock_index - GPPUDCLK0;
  // Only clock bits that rise relative to the previous write take the GPPUD control value as the
  // pull, with 3 treated as none; with pudclk_ at 0x10 and value 0x30 only bit 5 applies. Saving
  // value lets the later write of 0 arm the next rising bit.
  const uint32_t asserted = value & ~pudclk_[n];
  const uint32_t control = word(GPPUD) & 3;
  for (unsigned bit = 0; bit < 32; ++bit) {
    const unsigned gpio = n * 32 + bit;
    if (gpio < kPins && (asserted >> bit & 1)) set_pull(gpio, control == 3 ? kPullNone : control);
  }
  pudclk_[n] = value;
}

void GpioBlock::program_pulls(uint32_t register_index, uint32_t value) {
  // Register r covers pins 16r to 16r + 15, stopping at GPIO 57, so register 3 has ten fields;
  // pins below kPins update the model through set_pull and the rest go to upper_pulls_.
  const unsigned first = (register_index - GPIO_PUP_PDN_CNTRL_REG0) * kPinsPerPullRegister;
  for (unsigned n = 0; n < kPinsPerPullRegister && first + n < kPins2711; ++n) {
    const uint32_t pull = kPull2711[value >> (2 * n) & 3];
    if (first + n < kPins)
      set_pull(first + n, pull);
    else
      upper_pulls_[first + n - kPins] = static_cast<uint8_t>(pull);
  }
  // Rewriting all four words normalises what the library stored: reserved fields and bits above
  // GPIO 57 read back 0.
  write_pull_registers();
}

// The pull registers read back the pulls in force, up to the BCM2711's GPIO 57; the bits
// above read 0.
void GpioBlock::write_pull_registers() {
  for (uint32_t reg = 0; reg < 4; ++reg) {
    uint32_t word = 0;
    for (unsigned n = 0; n < kPinsPerPullRegister; ++n) {
      const unsigned gpio = reg * kPinsPerPullRegister + n;
      if (gpio < kPins)
        word |= kField2711[pulls_[gpio]] << (2 * n);
      else if (gpio < kPins2711)
        word |= kField2711[upper_pulls_[gpio - kPins]] << (2 * n);
    }
    put(GPIO_PUP_PDN_CNTRL_REG0 + reg, word);
  }
}

bool GpioBlock::level(unsigned gpio) {
  std::lock_guard lock(mutex_);
  // Pins at or above kPins read low.
  return gpio < kPins && (levels_ >> gpio & 1);
}

uint32_t GpioBlock::function(unsigned gpio) {
  if (gpio >= kPins) return 0;
  return (word(GPFSEL0 + gpio / 10) >> (3 * (gpio % 10))) & 7;
}

void GpioBlock::set_function(unsigned gpio, uint32_t code) {
  if (gpio >= kPins) return;
  std::unique_lock lock(mutex_);
  const uint32_t index = GPFSEL0 + gpio / 10, shift = 3 * (gpio % 10);
  // The page is changed directly rather than through on_store, so the outputs and levels are
  // refreshed here under the same lock.
  put(index, (word(index) & ~(7u << shift)) | (code & 7) << shift);
  refresh_outputs();
  settle_and_deliver(lock);
}

uint32_t GpioBlock::pull(unsigned gpio) {
  std::lock_guard lock(mutex_);
  return gpio < kPins ? pulls_[gpio] : kPullNone;
}

GpioPins::Direction GpioBlock::direction(unsigned gpio) {
  const uint32_t code = function(gpio);
  return code == kOutputCode  ? Direction::output
         : code == kInputCode ? Direction::input
                              : Direction::other;
}

void GpioBlock::make_input(unsigned gpio) { set_function(gpio, kInputCode); }

void GpioBlock::make_output(unsigned gpio) { set_function(gpio, kOutputCode); }

void GpioBlock::drive(unsigned gpio, bool level) {
  if (gpio >= kPins) return;
  // Example: GPIO 40 driven low stores 1 << 8 to GPCLR0 + 1. Only the latch changes; the pin
  // drives it only while its function is output.
  reg_store(words() + (level ? GPSET0 : GPCLR0) + gpio / 32, 1u << (gpio % 32));
}

void GpioBlock::set_bias(unsigned gpio, uint32_t pull) {
  if (gpio >= kPins) return;
  if (bcm2711_) {
    volatile uint32_t* field = words() + GPIO_PUP_PDN_CNTRL_REG0 + gpio / kPinsPerPullRegister;
    const unsigned shift = 2 * (gpio % kPinsPerPullRegister);
    // Read-modify-write of the pin's two-bit field; the other pins' fields keep the values in
    // force because write_pull_registers keeps them current.
    reg_store(field, (reg_load(field) & ~(3u << shift)) | kField2711[pull] << shift);
    return;
  }
  // The four stores set the control, raise the pin's clock bit so latch_pulls applies it, then
  // return both to 0, so the next call raises the clock bit afresh.
  reg_store(words() + GPPUD, pull);
  reg_store(words() + GPPUDCLK0 + gpio / 32, 1u << (gpio % 32));
  reg_store(words() + GPPUD, 0);
  reg_store(words() + GPPUDCLK0 + gpio / 32, 0);
}

void GpioBlock::free_line(unsigned gpio) { set_function(gpio, kInputCode); }

void GpioBlock::on_load(uint32_t index) {
  if (index == GPLEV0 || index == GPLEV0 + 1)
    level_reads_[index - GPLEV0].fetch_add(1, std::memory_order_relaxed);
}

uint64_t GpioBlock::level_reads(unsigned gpio) const {
  // Pins share their bank's counter, so GPIO 3 and GPIO 20 report the same count.
  return gpio < kPins ? level_reads_[gpio / 32].load(std::memory_order_relaxed) : 0;
}

}  // namespace pinwork::sim
