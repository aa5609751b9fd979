/*
 * Owns one software-PWM pin. open checks the frequency and range, then claims the GPIO and sets up
 * a heap descriptor, all before any PwmPin exists; the destructor stops the pin's thread and
 * releases the claim. The descriptor stays on the heap because the PWM thread holds it by address.
 * A move passes only the pointer and leaves a null one behind, whose destructor does nothing.
 */
#include <pinwork/pinwork.hpp>
#include <sstream>

#include "gpio/pin_claims.hpp"
#include "gpio/pwm_threads.hpp"

namespace pinwork {

namespace {

constexpr double kMaxFrequencyHz = 1000000.0;  // a period of one microsecond

// "" for a frequency whose period the thread can time, else the logged refusal.
std::string frequency_refusal(const char* op, double hz) {
  // NaN fails hz > 0, so it is refused along with zero and negative values; 1000000 itself is
  // allowed.
  if (hz > 0 && hz <= kMaxFrequencyHz) return {};
  std::ostringstream line;
  line << op << ": " << hz << " Hz is outside 0 to 1000000 Hz";
  LOG_Line(Log_ERROR, line.str());
  return line.str();
}

Result<PwmPin> refused(std::string line) { return Result<PwmPin>::Failure{std::move(line)}; }

}  // namespace

Result<PwmPin> PwmPin::open(unsigned gpio, double frequency_hz, uint32_t range, uint32_t value) {
  const char* op = "PwmPin::open";
  const auto number = static_cast<int32_t>(gpio);
  if (std::string refusal = frequency_refusal(op, frequency_hz); !refusal.empty())
    return refused(refusal);
  // The high time is value / (range - 1) of the period: below 2 nothing but low is left.
  if (range < 2) {
    const std::string line =
        std::string(op) + ": range " + UNum2Str(range) + " gives no duty steps";
    LOG_Line(Log_ERROR, line);
    return refused(line);
  }
  // The pin is claimed only after the frequency and range checks pass, so a refused frequency or
  // range never touches the claim.
  if (std::string refusal = gpio::claim_pin(op, number, "a PwmPin"); !refusal.empty())
    return refused(refusal);
  auto descriptor = std::make_unique<GPIO_struct_t>();
  GPIO_SetStruct(*descriptor, PWMSW, 0, number, "PwmPin", 0);
  pwm_SetStruct(*descriptor, 0, frequency_hz, range, value);
  if (!GPIO_Setup(*descriptor)) {
    // The claim is dropped here because no PwmPin exists yet whose destructor would drop it.
    gpio::release_pin_claim(number);
    const std::string line = std::string(op) + ": no software PWM on GPIO " + Num2Str(number);
    LOG_Line(Log_ERROR, line);
    return refused(line);
  }
  return PwmPin(std::move(descriptor));
}

PwmPin::PwmPin(std::unique_ptr<GPIO_struct_t> descriptor) : descriptor_(std::move(descriptor)) {}

PwmPin::PwmPin(PwmPin&& other) noexcept = default;

PwmPin& PwmPin::operator=(PwmPin&& other) noexcept {
  if (this != &other) {
    // The old descriptor moves into a local whose destructor stops its thread and frees its pin
    // before this assignment returns.
    const PwmPin previous(std::move(*this));
    descriptor_ = std::move(other.descriptor_);
  }
  return *this;
}

PwmPin::~PwmPin() {
  if (!descriptor_) return;
  pwm_Stop(*descriptor_);
  gpio::release_pin_claim(descriptor_->gpio);
}

void PwmPin::set_duty(uint32_t value) { pwm_Write(*descriptor_, value); }

bool PwmPin::set_frequency(double hz) {
  if (!frequency_refusal("PwmPin::set_frequency", hz).empty()) return false;
  GPIO_struct_t& pin = *descriptor_;
  // Mode, range and duty are kept and only the frequency changes; the thread is then restarted so
  // it times the new period.
  pwm_SetStruct(pin, pin.PWM.pwm_mode, hz, pin.PWM.pwm_dutyrange, pin.PWM.value);
  if (gpio::start_pwm_thread(pin)) return true;
  LOG_Line(Log_ERROR, "PwmPin::set_frequency: no thread for GPIO " + Num2Str(pin.gpio));
  return false;
}

uint32_t PwmPin::duty() const { return descriptor_->PWM.value; }

uint32_t PwmPin::range() const { return descriptor_->PWM.pwm_dutyrange; }

double PwmPin::frequency() const { return descriptor_->PWM.pwm_freq; }

// -1 marks a moved-from PwmPin.
int32_t PwmPin::gpio() const { return descriptor_ ? descriptor_->gpio : -1; }

}  // namespace pinwork
