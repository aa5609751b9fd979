/*
 * Opens GPIO pins as owning OutputPin and InputPin objects. Each open claims the pin and is
 * refused while another owner holds it or the GPIO area is unmapped; it then sets the direction
 * and, for inputs, the pull. A destructor returns the pin to input or switches its pull off, then
 * releases the claim. pin_switch gathers a pin's set and clear word addresses and mask for writes
 * without further lookups.
 */
#include <pinwork/pinwork.hpp>

#include "base/regs.hpp"
#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"
#include "gpio/pin_claims.hpp"

namespace pinwork {

namespace {

// The claim of gpio for op, refused also while the registers are not mapped.
std::string claim_mapped_pin(const char* op, int32_t gpio, const char* owner) {
  std::string refusal = gpio::claim_pin(op, gpio, owner);
  // An unmapped area releases the claim just taken, so a failed open leaves the pin free.
  if (!refusal.empty() || gpio::gpio_area()) return refusal;
  gpio::release_pin_claim(gpio);
  refusal = std::string(op) + ": GPIO area not mapped, GPIO " + Num2Str(gpio);
  LOG_Line(Log_ERROR, refusal);
  return refusal;
}

void apply_pull(int32_t gpio, Pull pull) {
  // as_is leaves the pad as it is; off disables both pulls.
  if (pull != Pull::as_is) gpio_set_PULLUPORDOWN(gpio, pull != Pull::off, pull == Pull::up);
}

}  // namespace

bool pin_switch(int32_t gpio, detail::PinSwitch& pin_switch) {
  volatile uint32_t* area = gpio::gpio_area();
  // On false, pin_switch keeps whatever it held.
  if (gpio < 0 || gpio >= kGpioCount || !area) return false;
  const gpio::PinWords& words = gpio::pin_words(gpio);
  pin_switch = {area + words.set, area + words.clear, words.mask,
                base::g_board_installed.load() ? &base::board_register_store : nullptr};
  return true;
}

Result<OutputPin> OutputPin::open(unsigned gpio, bool level) {
  const auto number = static_cast<int32_t>(gpio);
  if (std::string refusal = claim_mapped_pin("OutputPin::open", number, "an OutputPin");
      !refusal.empty())
    return Result<OutputPin>::Failure{refusal};
  detail::PinSwitch words;
  pin_switch(number, words);
  OutputPin pin(number, words);
  // The output latch takes the level while the pin is still an input: no glitch.
  pin.set(level);
  gpio_set_OUTPUT(number);
  return pin;
}

OutputPin& OutputPin::operator=(OutputPin&& other) noexcept {
  if (this != &other) {
    // The old pin moves into a local that is destroyed at the end of the block, releasing its
    // claim after this object has taken over other's pin.
    const OutputPin previous(std::move(*this));
    // other is left at -1, so its destructor neither changes the pin nor releases the claim.
    gpio_ = std::exchange(other.gpio_, -1);
    switch_ = other.switch_;
  }
  return *this;
}

OutputPin::~OutputPin() {
  if (gpio_ < 0) return;
  // The pin goes back to input before its claim is released.
  gpio_set_INPUT(gpio_);
  gpio::release_pin_claim(gpio_);
  gpio_ = -1;
}

bool OutputPin::level() const { return gpio_read_pin(gpio_); }

Result<InputPin> InputPin::open(unsigned gpio, Pull pull) {
  const auto number = static_cast<int32_t>(gpio);
  if (std::string refusal = claim_mapped_pin("InputPin::open", number, "an InputPin");
      !refusal.empty())
    return Result<InputPin>::Failure{refusal};
  gpio_set_INPUT(number);
  apply_pull(number, pull);
  return InputPin(number, pull);
}

InputPin& InputPin::operator=(InputPin&& other) noexcept {
  if (this != &other) {
    const InputPin previous(std::move(*this));
    gpio_ = std::exchange(other.gpio_, -1);
    pull_ = other.pull_;
  }
  return *this;
}

InputPin::~InputPin() {
  if (gpio_ < 0) return;
  // Only a pull this pin set is switched off; as_is and off leave the pad alone.
  if (pull_ == Pull::up || pull_ == Pull::down) apply_pull(gpio_, Pull::off);
  gpio::release_pin_claim(gpio_);
  gpio_ = -1;
}

bool InputPin::level() const { return gpio_read_pin(gpio_); }

}  // namespace pinwork
