#include <pinwork/pinwork.hpp>

#include "base/regs.hpp"
#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/register_locks.hpp"
#include "gpio/rp1_registers.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork::gpio {

const char* rp1_alt_name(int32_t gpio, uint8_t alt);

namespace {

using namespace rp1;

// gpio_get_FSEL's codes of FUNCSEL a0 to a8: the GPFSEL codes of ALT0 to ALT4, then the
// codes of RP1's own a6 to a8. a5 is the plain GPIO, reported as input or output.
constexpr uint8_t kCodeOfFuncsel[9] = {4, 5, 6, 7, 3, 0, FSEL_RP1_A6, FSEL_RP1_A7, FSEL_RP1_A8};

// FUNCSEL of a function code, -1 for a code that names none.
int32_t funcsel_of(uint32_t code) {
  if (code <= 1) return kFuncselRio;
  if (code == 2) return 5;  // ALT5: RP1's a5 is the plain GPIO
  for (uint32_t funcsel = 0; funcsel < 9; ++funcsel)
    if (funcsel != kFuncselRio && kCodeOfFuncsel[funcsel] == code)
      return static_cast<int32_t>(funcsel);
  return -1;
}

// Stores bits through a register's SET or CLR alias: no read over PCIe, and no other bit
// of the word can be lost to another writer.
void set_bits(volatile uint32_t* area, uint32_t idx, uint32_t bits) {
  reg_store(area + idx + kSetAlias, bits);
}
void clear_bits(volatile uint32_t* area, uint32_t idx, uint32_t bits) {
  reg_store(area + idx + kClearAlias, bits);
}

class Rp1PinChip final : public PinChip {
 public:
  uint8_t function(int32_t gpio) const override {
    const uint32_t funcsel = gpio_reg_read(ctrl_index(gpio)) & kFuncselMask;
    if (funcsel == kFuncselRio) {
      const PinPlace p = place(gpio);
      return (gpio_reg_read(rio_index(p.bank, kRioOutputEnable)) >> p.bit & 1) ? 1 : 0;
    }
    return funcsel < 9 ? kCodeOfFuncsel[funcsel] : uint8_t{FSEL_RP1_NONE};
  }

  // The pad first (input enabled, output not disabled, pulls kept), then the function
  // with the output and output-enable overrides back at the peripheral's, then for a plain
  // GPIO the direction.
  bool set_function(int32_t gpio, uint32_t code) const override {
    const int32_t funcsel = funcsel_of(code);
    volatile uint32_t* area = gpio_area();
    if (funcsel < 0 || !area) {
      LOG_Line(Log_ERROR, "gpio_set_ALT: GPIO" + Num2Str(gpio) + " AltFunc:" + UNum2Str(code) +
                              (area ? " is no RP1 function" : " GPIO area not mapped"));
      return false;
    }
    set_bits(area, pad_index(gpio), kPadInputEnable);
    clear_bits(area, pad_index(gpio), kPadOutputDisable);
    gpio_reg_update(ctrl_index(gpio), kFuncselMask | kOutOverMask | kOeOverMask,
                    static_cast<uint32_t>(funcsel));
    if (code <= 1) {
      const PinPlace p = place(gpio);
      const uint32_t oe = rio_index(p.bank, kRioOutputEnable);
      if (code == 1)
        set_bits(area, oe, 1u << p.bit);
      else
        clear_bits(area, oe, 1u << p.bit);
    }
    return true;
  }

  void set_pull(int32_t gpio, bool enable, bool up) const override {
    volatile uint32_t* area = gpio_area();
    if (!area) {
      LOG_Line(Log_ERROR, "gpio_set_PULLUPORDOWN: GPIO area not mapped, GPIO" + Num2Str(gpio));
      return;
    }
    const uint32_t wanted = !enable ? 0 : up ? kPadPullUp : kPadPullDown;
    clear_bits(area, pad_index(gpio), (kPadPullUp | kPadPullDown) & ~wanted);
    if (wanted) set_bits(area, pad_index(gpio), wanted);
  }

  t_pull pull(int32_t gpio) const override {
    const uint32_t pad = gpio_reg_read(pad_index(gpio));
    if (pad & kPadPullDown) return PULL_DOWN;
    return pad & kPadPullUp ? PULL_UP : PULL_OFF;
  }

  bool pull_readable() const override { return true; }

  bool has_edge_detect() const override { return false; }

  int32_t pwm_function(int32_t gpio) const override {
    switch (gpio) {
      case 12:
      case 13: return 4;  // a0
      case 18:
      case 19: return 7;  // a3
      default: return -1;
    }
  }

  const char* alt_name(int32_t gpio, uint8_t alt) const override { return rp1_alt_name(gpio, alt); }

  uint32_t last_index() const override { return kLastIndex; }

  std::string register_name(uint32_t idx) const override { return rp1_reg_name(idx); }

  bool is_function_select_word(uint32_t) const override { return false; }

  void show_registers() const override { show_rp1_gpio_registers(); }

  const PwmChip& pwm() const override { return rp1_pwm_chip(); }
};

}  // namespace

const PinChip& rp1_pin_chip() {
  // Never destroyed: the exit procedure still drives pins at process end.
  static const auto* chip = new Rp1PinChip;
  return *chip;
}

}  // namespace pinwork::gpio
