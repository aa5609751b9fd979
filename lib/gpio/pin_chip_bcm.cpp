#include <array>
#include <atomic>
#include <pinwork/pinwork.hpp>

#include "core/board_soc.hpp"
#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/register_locks.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork::gpio {

const char* bcm_alt_name(int32_t gpio, uint8_t alt);

namespace {

bool is_bcm2711() { return core::board_soc() == core::Soc::bcm2711; }

// The BCM2835/6/7 pull latches cannot be read, so the last pull set is kept instead.
std::array<std::atomic<uint8_t>, kGpioCount> g_last_pull{};

class BcmPinChip final : public PinChip {
 public:
  uint8_t function(int32_t gpio) const override {
    const PinWords& words = pin_words(gpio);
    return static_cast<uint8_t>(
        ((gpio_reg_read(words.function_word) & words.function_mask) >> (3 * (gpio % 10))) & 7);
  }

  // Clears the pin's field, then ORs in the code: the pin passes through input for a moment,
  // as a read-modify-write of GPFSEL one step at a time does.
  bool set_function(int32_t gpio, uint32_t code) const override {
    const PinWords& words = pin_words(gpio);
    gpio_reg_write(words.function_word, ~words.function_mask, true, true);
    const uint32_t field = (code & 7) << (3 * (gpio % 10));
    if (field != 0) gpio_reg_write(words.function_word, field, false, true);
    return true;
  }

  void set_pull(int32_t gpio, bool enable, bool up) const override {
    if (is_bcm2711()) {
      // BCM2711 has no GPPUD sequence: two bits per pin, 01 up, 10 down, take at once.
      const uint32_t index = GPIO_PUP_PDN_CNTRL_REG0 + static_cast<uint32_t>(gpio) / 16;
      const uint32_t shift = 2 * (static_cast<uint32_t>(gpio) % 16);
      const uint32_t field = enable ? (up ? 1u : 2u) : 0u;
      gpio_reg_update(index, 3u << shift, field << shift);
      return;
    }
    uint32_t index, mask;
    gpio_reg_index(GPPUDCLK0, gpio, index, mask);
    // The pad latches the control value while its clock line is asserted; each step
    // needs its settling time before the next. GPPUD serves every pin, so another
    // thread's sequence must not run in between.
    std::lock_guard lock(pull_sequence_lock());
    gpio_reg_write(GPPUD, enable ? (up ? 2 : 1) : 0, false, false);
    wait_milliseconds(1);
    gpio_reg_write(index, mask, false, false);
    wait_milliseconds(1);
    gpio_reg_write(GPPUD, 0, false, false);
    wait_milliseconds(1);
    gpio_reg_write(index, 0, false, false);
    wait_milliseconds(1);
    g_last_pull[gpio].store(!enable ? PULL_OFF : up ? PULL_UP : PULL_DOWN);
  }

  t_pull pull(int32_t gpio) const override {
    if (!is_bcm2711()) return static_cast<t_pull>(g_last_pull[gpio].load());
    const uint32_t word = gpio_reg_read(GPIO_PUP_PDN_CNTRL_REG0 + static_cast<uint32_t>(gpio) / 16);
    switch ((word >> (2 * (static_cast<uint32_t>(gpio) % 16))) & 3) {
      case 0: return PULL_OFF;
      case 1: return PULL_UP;
      case 2: return PULL_DOWN;
      default: return PULL_UNKNOWN;  // the reserved field value
    }
  }

  bool pull_readable() const override { return is_bcm2711(); }

  bool has_edge_detect() const override { return true; }

  int32_t pwm_function(int32_t gpio) const override {
    switch (gpio) {
      case 12:
      case 13:
      case 40:
      case 41:
      case 45: return 4;  // ALT0
      case 18:
      case 19: return 2;  // ALT5
      case 52:
      case 53: return 5;  // ALT1
      default: return -1;
    }
  }

  const char* alt_name(int32_t gpio, uint8_t alt) const override { return bcm_alt_name(gpio, alt); }

  uint32_t last_index() const override {
    return is_bcm2711() ? kGpioLastIndex2711 : kGpioLastIndex;
  }

  std::string register_name(uint32_t idx) const override { return bcm_reg_name(idx); }

  bool is_function_select_word(uint32_t idx) const override { return idx <= GPFSEL0 + 5; }

  void show_registers() const override { show_bcm_gpio_registers(); }

  const PwmChip& pwm() const override { return bcm_pwm_chip(); }
};

}  // namespace

void forget_bcm_pulls() {
  for (auto& pull : g_last_pull) pull.store(PULL_UNKNOWN);
}

const PinChip& bcm_pin_chip() {
  // Never destroyed: the exit procedure still drives pins at process end.
  static const auto* chip = new BcmPinChip;
  return *chip;
}

}  // namespace pinwork::gpio
