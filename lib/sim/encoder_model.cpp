// A mechanical quadrature encoder with a push switch to ground, wired to input pins
// of the simulated GPIO block.

#include <chrono>
#include <pinwork/sim.hpp>
#include <thread>

#include "sim/board.hpp"
#include "sim/gpio_pins.hpp"

namespace pinwork::sim {

namespace {

using Clock = std::chrono::steady_clock;

// A sampling thread that stopped must not hang a test forever.
constexpr auto kReadTimeout = std::chrono::seconds(5);

GpioPins* gpio_pins() {
  Board* board = current();
  return board ? board->model<GpioPins>("gpio_pins") : nullptr;
}

// Returns once the library has read the pin's level word twice since this call: the
// second read began after the call, so the sample it belongs to saw the new levels.
void wait_until_read(GpioPins& gpio, unsigned pin) {
  const uint64_t target = gpio.level_reads(pin) + 2;
  const auto give_up = Clock::now() + kReadTimeout;
  while (gpio.level_reads(pin) < target && Clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

int current_state(GpioPins& gpio, const EncoderPins& pins) {
  const int a = gpio.level(pins.a) ? 1 : 0;
  const int b = gpio.level(pins.b) ? 1 : 0;
  return 2 * b + (a ^ b);
}

void drive_state(GpioPins& gpio, const EncoderPins& pins, int state) {
  static constexpr bool kA[] = {false, true, true, false};
  static constexpr bool kB[] = {false, false, true, true};
  state &= 3;
  gpio.set_input(pins.a, kA[state]);
  gpio.set_input(pins.b, kB[state]);
}

}  // namespace

void encoder_set_state(const EncoderPins& pins, int state) {
  if (GpioPins* gpio = gpio_pins()) drive_state(*gpio, pins, state);
}

void encoder_turn(const EncoderPins& pins, int steps, int64_t step_us, bool until_read) {
  GpioPins* gpio = gpio_pins();
  if (!gpio) return;
  const int direction = steps < 0 ? -1 : 1;
  // Steps follow a fixed schedule, so a late wake-up does not stretch the next step. After
  // a stall longer than a step the schedule starts afresh: a hand on the knob never makes
  // up for lost time with a burst of steps.
  const auto step = std::chrono::microseconds(step_us);
  auto next_step = Clock::now();
  for (int done = 0; done != steps; done += direction) {
    drive_state(*gpio, pins, current_state(*gpio, pins) + direction);
    next_step += step;
    if (until_read) wait_until_read(*gpio, pins.a);
    std::this_thread::sleep_until(next_step);
    if (Clock::now() - next_step > step) next_step = Clock::now();
  }
}

void encoder_press(const EncoderPins& pins, int64_t ms, bool until_read) {
  GpioPins* gpio = gpio_pins();
  if (!gpio || pins.sw < 0) return;
  const auto sw = static_cast<unsigned>(pins.sw);
  gpio->set_input(sw, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Let go: the pin's pull-up decides its level again.
  gpio->release_input(sw);
  if (until_read) wait_until_read(*gpio, sw);
}

}  // namespace pinwork::sim
