/*
 * Keeps one owner string per GPIO in a table guarded by a mutex, and grants a claim only when the
 * pin has neither an owner nor a live library thread on it. claim_pin checks the range before
 * taking the lock, then looks up and records the owner under it, so two callers cannot both win
 * the same pin. release_pin_claim clears the entry under the same lock.
 */
#include "gpio/pin_claims.hpp"

#include <array>
#include <mutex>
#include <pinwork/pinwork.hpp>

#include "base/library_thread.hpp"
#include "base/shared_field.hpp"
#include "gpio/areas.hpp"

namespace pinwork::gpio {

namespace {

std::mutex g_claims_mutex;
// Holds the caller's owner pointer itself, so the text it points to must outlive the claim; null
// means unowned.
std::array<const char*, kGpioCount> g_owners{};

// A thread asked to stop is on its way out and no longer counts as the pin's user.
bool library_thread_on(base::ThreadKind kind, int32_t gpio) {
  return base::any_library_thread(kind, [gpio, kind](const base::LibraryThread& thread) {
    if (thread.stop_requested() || thread.ended()) return false;
    if (kind == base::ThreadKind::software_pwm)
      return static_cast<const GPIO_struct_t*>(thread.record())->gpio == gpio;
    return base::load_shared(static_cast<const isr_t*>(thread.record())->gpio) == gpio;
  });
}

const char* library_user(int32_t gpio) {
  if (library_thread_on(base::ThreadKind::software_pwm, gpio)) return "a software PWM thread";
  if (library_thread_on(base::ThreadKind::interrupt_service, gpio))
    return "an interrupt service thread";
  return nullptr;
}

std::string refuse(const char* op, const std::string& reason) {
  const std::string line = std::string(op) + ": " + reason;
  LOG_Line(Log_ERROR, line);
  return line;
}

}  // namespace

std::string claim_pin(const char* op, int32_t gpio, const char* owner) {
  const std::string pin = "GPIO " + Num2Str(gpio);
  if (gpio < 0 || gpio >= kGpioCount) return refuse(op, pin + " is not a GPIO of this board");
  std::lock_guard lock(g_claims_mutex);
  const char* holder = g_owners[gpio] ? g_owners[gpio] : library_user(gpio);
  if (holder) return refuse(op, pin + " is already claimed by " + holder);
  g_owners[gpio] = owner;
  return {};
}

void release_pin_claim(int32_t gpio) {
  std::lock_guard lock(g_claims_mutex);
  g_owners[gpio] = nullptr;
}

}  // namespace pinwork::gpio
