#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/print.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pwm_chip.hpp"
#include "gpio/register_locks.hpp"
#include "gpio/rp1_window.hpp"
#include "gpio/show_registers.hpp"

namespace pinwork::gpio {

namespace {

// PWM0's words: GLOBAL_CTRL, then CTRL, RANGE, PHASE and DUTY of channels 0 to 3.
constexpr uint32_t kGlobalCtrl = 0;
constexpr uint32_t kChannelFirst = 0x14 / 4;
constexpr uint32_t kChannelWords = 4;
constexpr uint32_t kChannelCtrl = 0, kChannelRange = 1, kChannelPhase = 2, kChannelDuty = 3;
constexpr uint32_t kChannels = 4;
constexpr uint32_t kLastIndex = kChannelFirst + kChannels * kChannelWords - 1;
// GLOBAL_CTRL bit 31 latches what the channel words were given.
constexpr uint32_t kSetUpdate = 1u << 31;
// Trailing-edge mark-space, with the FIFO bypassed so the channel takes DUTY.
constexpr uint32_t kTrailingEdgeMarkSpace = 0x1;
constexpr uint32_t kFifoPopMask = 1u << 8;
constexpr double kClockHz = 50000000.0;
constexpr const char* kDriverDir = "/sys/bus/platform/drivers/pwm-rp1/";

uint32_t channel_of(int32_t gpio) {
  switch (gpio) {
    case 12: return 0;
    case 13: return 1;
    case 18: return 2;
    default: return 3;  // GPIO 19
  }
}

uint32_t channel_word(uint32_t channel, uint32_t word) {
  return kChannelFirst + channel * kChannelWords + word;
}

// PWM0's clock is started by the kernel's driver when the device tree enables PWM0; the
// enable bits of RP1's clocks are not public, so the library does not start it itself.
bool clock_running() { return os::exists(kDriverDir + rp1::pwm0_device_name()); }

void latch_update() { pwm_reg_write(kGlobalCtrl, pwm_reg_read(kGlobalCtrl) | kSetUpdate); }

// RP1's PWM0: GPIO 12 and 13 on channels 0 and 1 (a0), 18 and 19 on channels 2 and 3 (a3).
class Rp1PwmChip final : public PwmChip {
 public:
  bool has_channel(int32_t gpio) const override {
    return gpio == 12 || gpio == 13 || gpio == 18 || gpio == 19;
  }

  bool refused(const char* op, int32_t gpio) const override {
    if (!gpio_area()) return false;
    const std::string prefix = std::string(op) + ": GPIO" + Num2Str(gpio);
    if (!pwm_area()) {
      LOG_Line(Log_ERROR, prefix + " hardware PWM needs root: PWM and clock registers not mapped");
      return true;
    }
    if (clock_running()) return false;
    LOG_Line(Log_ERROR, prefix +
                            " hardware PWM needs PWM0's clock, which the kernel starts: add "
                            "dtoverlay=pwm-2chan to /boot/firmware/config.txt and reboot");
    return true;
  }

  // Only trailing-edge mark-space is documented for RP1's channels, so both modes of
  // pwm_mode run it.
  void start(GPIO_struct_t& s) const override {
    const uint32_t channel = channel_of(s.gpio);
    std::lock_guard lock(pwm_block_lock());
    pwm_reg_write(channel_word(channel, kChannelCtrl), kTrailingEdgeMarkSpace | kFifoPopMask);
    pwm_reg_write(channel_word(channel, kChannelRange), s.PWM.pwm_dutyrange);
    pwm_reg_write(channel_word(channel, kChannelPhase), 0);
    pwm_reg_write(channel_word(channel, kChannelDuty), s.PWM.value);
    pwm_reg_write(kGlobalCtrl, pwm_reg_read(kGlobalCtrl) | 1u << channel | kSetUpdate);
  }

  void write_value(const GPIO_struct_t& s, uint32_t value) const override {
    if (!has_channel(s.gpio)) return;
    std::lock_guard lock(pwm_block_lock());
    pwm_reg_write(channel_word(channel_of(s.gpio), kChannelDuty), value);
    latch_update();
  }

  // The counter runs from the fixed 50 MHz clock: a frequency is a range on it.
  void set_clock(const GPIO_struct_t& s) const override {
    LOG_Line(LOG_DEBUG, "pwm_SetClock: GPIO" + Num2Str(s.gpio) +
                            " PWM0 counts RP1's fixed 50 MHz clock, nothing to set");
  }

  double oscillator_hz() const override { return kClockHz; }

  bool divisors(int32_t, uint32_t& first, uint32_t& last) const override {
    first = last = 1;
    return false;
  }

  uint32_t last_index() const override { return kLastIndex; }

  std::string register_name(uint32_t idx) const override {
    constexpr const char* kWordNames[] = {"CTRL", "RANGE", "PHASE", "DUTY"};
    if (idx == kGlobalCtrl) return "GLOBAL_CTRL";
    if (idx < kChannelFirst || idx > kLastIndex) return "Reg[" + UNum2Str(idx) + "]";
    const uint32_t offset = idx - kChannelFirst;
    return "CH" + UNum2Str(offset / kChannelWords) + "_" + kWordNames[offset % kChannelWords];
  }

  uint32_t physical_page() const override {
    return static_cast<uint32_t>(rp1::address_of(rp1::kPwm0Offset) / 4096);
  }

  void show_clock_registers() const override {
    base::print_line(
        std::string("CLKBase  : PWM0 counts RP1's 50 MHz clock, started by the kernel: ") +
        (clock_running() ? "running" : "not running"));
  }
};

}  // namespace

const PwmChip& rp1_pwm_chip() {
  // Never destroyed: the exit procedure still drives pins at process end.
  static const auto* chip = new Rp1PwmChip;
  return *chip;
}

}  // namespace pinwork::gpio
