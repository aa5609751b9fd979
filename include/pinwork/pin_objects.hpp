#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

/// @file
/// Pins as objects: each claims its GPIO when it is opened and hands it back when it is
/// destroyed, so a pin cannot be driven by two owners of this process at once. They are
/// move-only; a moved-from object owns nothing and does nothing when destroyed. Opening
/// never throws: it answers a Result that holds the object or the line the library logged.
///
/// An object belongs to the library start it was opened in: destroy it before main
/// returns (and before a simulated board is restarted).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pinwork/export.hpp>
#include <pinwork/gpio.hpp>
#include <pinwork/interrupt.hpp>
#include <pinwork/isr.hpp>
#include <string>
#include <utility>

namespace pinwork {

/// The outcome of opening a pin object: the object, or the reason there is none.
template <class T>
class Result {
 public:
  /// A failure and its reason.
  struct Failure {
    std::string reason;
  };

  /// Holds value.
  Result(T value) : value_(std::move(value)) {}
  /// Holds no value, only the reason.
  Result(Failure failure) : reason_(std::move(failure.reason)) {}

  /// True when a value is held.
  explicit operator bool() const { return value_.has_value(); }
  /// The value; only when one is held.
  T& operator*() { return *value_; }
  /// The value's members; only when one is held.
  T* operator->() { return &*value_; }
  /// The reason of a failure, "" when a value is held.
  const std::string& error() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

/// The pull resistor an input asks for: left as it is, none, up or down.
enum class Pull { as_is, off, up, down };

namespace detail {

/// Where switching one output pin stores: the words that set and clear it, its bit in
/// them, and whom to tell of the store (only while a simulated board runs, else null).
struct PinSwitch {
  volatile uint32_t* set = nullptr;
  volatile uint32_t* clear = nullptr;
  uint32_t mask = 0;
  void (*notify)(volatile uint32_t* address, uint32_t value) = nullptr;
};

}  // namespace detail

/// A GPIO driven as an output. set() is the quickest switch the library has: the word and
/// the bit are resolved at open, so a switch is a single store.
class OutputPin {
 public:
  /// Claims gpio, sets its level, then makes it an output (so it starts at that level).
  /// Fails on a number that is no GPIO of the board, a claimed GPIO, or unmapped registers.
  PINWORK_API static Result<OutputPin> open(unsigned gpio, bool level = false);

  OutputPin(const OutputPin&) = delete;
  OutputPin& operator=(const OutputPin&) = delete;
  /// Takes over other's pin; other then owns none.
  OutputPin(OutputPin&& other) noexcept
      : gpio_(std::exchange(other.gpio_, -1)), switch_(other.switch_) {}
  /// Hands back the pin owned so far, then takes over other's.
  PINWORK_API OutputPin& operator=(OutputPin&& other) noexcept;
  /// Makes the pin an input again and hands back its claim.
  PINWORK_API ~OutputPin();

  /// Drives the pin high (true) or low. Not on a moved-from object.
  void set(bool level) const {
    volatile uint32_t* word = level ? switch_.set : switch_.clear;
    __atomic_store_n(word, switch_.mask, __ATOMIC_RELAXED);
    if (switch_.notify) [[unlikely]]
      switch_.notify(word, switch_.mask);
  }
  /// Drives the pin high.
  void on() const { set(true); }
  /// Drives the pin low.
  void off() const { set(false); }
  /// The pin's level as the chip reads it back.
  PINWORK_API bool level() const;
  /// The GPIO number; -1 once moved from.
  int32_t gpio() const { return gpio_; }

 private:
  OutputPin(int32_t gpio, const detail::PinSwitch& pin_switch) : gpio_(gpio), switch_(pin_switch) {}

  int32_t gpio_ = -1;
  detail::PinSwitch switch_;
};

/// A GPIO read as an input, with an optional pull resistor.
class InputPin {
 public:
  /// Claims gpio, makes it an input and programs the pull asked for.
  PINWORK_API static Result<InputPin> open(unsigned gpio, Pull pull = Pull::as_is);

  InputPin(const InputPin&) = delete;
  InputPin& operator=(const InputPin&) = delete;
  /// Takes over other's pin; other then owns none.
  InputPin(InputPin&& other) noexcept : gpio_(std::exchange(other.gpio_, -1)), pull_(other.pull_) {}
  /// Hands back the pin owned so far, then takes over other's.
  PINWORK_API InputPin& operator=(InputPin&& other) noexcept;
  /// Switches off a pull resistor it switched on and hands back the claim.
  PINWORK_API ~InputPin();

  /// The pin's level.
  PINWORK_API bool level() const;
  /// The GPIO number; -1 once moved from.
  int32_t gpio() const { return gpio_; }

 private:
  InputPin(int32_t gpio, Pull pull) : gpio_(gpio), pull_(pull) {}

  int32_t gpio_ = -1;
  Pull pull_ = Pull::as_is;
};

/// A routine called on the service thread for each edge while an EdgeWatch lives.
using EdgeRoutine = std::function<void(const int_edge_t& edge)>;

/// A GPIO's edges through the kernel, served by their own thread: the routine is called
/// for every edge from open until destruction. Destroy the watch from another thread
/// than its routine's.
class EdgeWatch {
 public:
  /// Claims gpio and installs routine on the edges options name (their bias, debounce,
  /// direction and kernel interface included), enabled at once.
  PINWORK_API static Result<EdgeWatch> open(unsigned gpio, EdgeRoutine routine,
                                            const int_options_t& options = {});

  EdgeWatch(const EdgeWatch&) = delete;
  EdgeWatch& operator=(const EdgeWatch&) = delete;
  /// Takes over other's interrupt; other then owns none.
  PINWORK_API EdgeWatch(EdgeWatch&& other) noexcept;
  /// Releases the interrupt owned so far, then takes over other's.
  PINWORK_API EdgeWatch& operator=(EdgeWatch&& other) noexcept;
  /// Stops the service thread, releases the line and hands back the claim.
  PINWORK_API ~EdgeWatch();

  /// The edges seen so far.
  PINWORK_API uint32_t edges() const;
  /// The kernel interface that serves the edges.
  PINWORK_API t_int_path path() const;
  /// The GPIO number; -1 once moved from.
  PINWORK_API int32_t gpio() const;

  /// The interrupt record and its routine; kept at one address while the thread runs.
  struct Watch;

 private:
  explicit EdgeWatch(std::unique_ptr<Watch> watch);

  std::unique_ptr<Watch> watch_;
};

/// A GPIO driven by a software PWM thread: high for value / (range - 1) of each period, so
/// value range - 1 keeps it high and 0 low.
class PwmPin {
 public:
  /// Claims gpio and starts its PWM thread at frequency_hz (above 0, at most 1 MHz) with
  /// value out of range (at least 2).
  PINWORK_API static Result<PwmPin> open(unsigned gpio, double frequency_hz, uint32_t range = 1000,
                                         uint32_t value = 0);

  PwmPin(const PwmPin&) = delete;
  PwmPin& operator=(const PwmPin&) = delete;
  /// Takes over other's pin; other then owns none.
  PINWORK_API PwmPin(PwmPin&& other) noexcept;
  /// Stops the PWM owned so far, then takes over other's.
  PINWORK_API PwmPin& operator=(PwmPin&& other) noexcept;
  /// Stops the thread, leaves the pin low and hands back the claim.
  PINWORK_API ~PwmPin();

  /// Sets the high share (a value from range on wraps).
  PINWORK_API void set_duty(uint32_t value);
  /// Restarts the PWM at hz, keeping range and value; false (and a log line, the PWM left
  /// as it was) for a frequency that gives no period.
  PINWORK_API bool set_frequency(double hz);
  /// The high share's value out of range().
  PINWORK_API uint32_t duty() const;
  /// The range of duty values.
  PINWORK_API uint32_t range() const;
  /// The frequency in Hz.
  PINWORK_API double frequency() const;
  /// The GPIO number; -1 once moved from.
  PINWORK_API int32_t gpio() const;

 private:
  explicit PwmPin(std::unique_ptr<GPIO_struct_t> descriptor);

  std::unique_ptr<GPIO_struct_t> descriptor_;
};

/// Where switching gpio stores, for OutputPin; false when gpio is no GPIO of the board or
/// the registers are not mapped.
PINWORK_API bool pin_switch(int32_t gpio, detail::PinSwitch& pin_switch);

}  // namespace pinwork
