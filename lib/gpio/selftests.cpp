/*
 * Interactive and timing self-tests for the GPIO layer. They switch single header pins on the
 * user's Enter, compare raw stores with loads through the mapping, time a tight set/clear toggle
 * loop in MHz, blink the status LED, and sweep software and then hardware PWM on GPIO 18. Tests
 * that drive a pin build their own descriptor on the stack. The waiting tests check selftest_wait
 * or selftest_stop_requested, so a stop request, or the end of standard input, cuts them short.
 */
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <pinwork/pinwork.hpp>

#include "base/clock.hpp"
#include "base/print.hpp"
#include "base/regs.hpp"
#include "core/selftest_stop.hpp"
#include "gpio/areas.hpp"
#include "gpio/number_text.hpp"
#include "gpio/pin_chip.hpp"

namespace pinwork {

namespace {

using gpio::fixed_decimals;

int64_t monotonic_us() { return base::monotonic_ns() / 1000; }

// localtime_r fills a tm owned by the caller, so no static buffer is shared with other threads.
std::string local_time_text() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Waits for the user's line on standard input; false at its end (or on an error), so an
// interactive test stops instead of waiting or spinning.
bool wait_for_line() {
  for (;;) {
    char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    // An interrupted read is retried unless a self-test stop was asked for, in which case it
    // counts as the end.
    if (n < 0 && errno == EINTR && !selftest_stop_requested()) continue;
    // 0 means end of input, and any other error also ends the wait.
    if (n <= 0) return false;
    if (c == '\n') return true;
  }
}

// The interactive pin test; false when standard input ended.
bool test_header_pin(int32_t hdrpin) {
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, hdrpin_to_gpio(hdrpin), "GPIO-Test", 0);
  bool input_left = true;
  // A pin that cannot be set up is reported but still returns true, so GPIO_Test_All goes on to
  // the next pin.
  if (!GPIO_Setup(pin)) {
    base::print_line("GPIO_Test: can not Map HWPin:" + UNum2Str(static_cast<uint32_t>(hdrpin)) +
                     " to valid GPIO num");
  } else {
    base::print_line("Test HWPin: " + Num2Str(pin.HWPin) + "  GPIO: " + Num2Str(pin.gpio));
    for (int round = 0; round < 2 && input_left; ++round) {
      base::print_line("  for setting Pin to HIGH, pls. push <CR> button");
      if (!(input_left = wait_for_line())) break;
      GPIO_Switch(pin, true);
      base::print_line("  for setting Pin to LOW,  pls. push <CR> button");
      if (!(input_left = wait_for_line())) break;
      GPIO_Switch(pin, false);
    }
    if (input_left) {
      base::print_line("Test next PIN, pls. push <CR> button");
      input_left = wait_for_line();
    }
  }
  base::print_line("");
  return input_left;
}

}  // namespace

void mmap_speed_test() {
  volatile uint32_t* map = gpio::gpio_area();
  if (!map) {
    LOG_Line(Log_ERROR, "mmap_speed_test: GPIO area not mapped");
    return;
  }
  constexpr int kLoops = 10000000;
  const uint32_t constant = 0x5A5A5A5A;
  // volatile keeps both loops from being optimised away: the first times plain stores to memory,
  // the second times loads through the mapping.
  [[maybe_unused]] volatile uint32_t target = 0;
  const int64_t start = monotonic_us();
  for (int i = 0; i < kLoops; ++i) target = constant;
  const int64_t middle = monotonic_us();
  // The level word that pin_words gives for GPIO 0, read through the mapped area.
  volatile uint32_t* level_word = map + gpio::pin_words(0).level;
  for (int i = 0; i < kLoops; ++i) target = reg_load(level_word);
  const int64_t end = monotonic_us();
  base::print_line("mem:  " + std::to_string((middle - start) / 1000) + "ms");
  base::print_line("mmap: " + std::to_string((end - middle) / 1000) + "ms");
}

void GPIO_Toggle_Test(int32_t gpio, uint64_t samples) {
  // The toggle loop stores straight into the area.
  volatile uint32_t* map = gpio::gpio_area();
  if (!map) {
    LOG_Line(Log_ERROR, "GPIO_Toggle_Test: GPIO area not mapped, GPIO" + Num2Str(gpio));
    return;
  }
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, OUTPUT, 1, gpio, "GPIO Toggle TEST", 0);
  if (!GPIO_Setup(pin)) {
    base::print_line("Can not initialize GPIO" + Num2Str(gpio));
    return;
  }
  GPIO_ShowStruct(pin);
  base::print_line("Start with " + std::to_string(samples) + " samples, GPIO" + Num2Str(pin.gpio) +
                   " Pin:" + Num2Str(pin.HWPin) + " Mask:0x" + Num2Hex(pin.mask_1Bit, 8) +
                   " idxofs_1Bit:0x" + Num2Hex(static_cast<uint32_t>(pin.idxofs_1Bit), 2) + ")");
  volatile uint32_t* set = map + pin.regset;
  volatile uint32_t* clear = map + pin.regclr;
  const uint32_t mask = pin.mask_1Bit;
  const int64_t start = monotonic_us();
  // A stop is looked for once in a million toggles, which keeps it out of the rate.
  constexpr uint64_t kStopCheckMask = (uint64_t{1} << 20) - 1;
  uint64_t count = 0;
  do {
    reg_store(set, mask);
    reg_store(clear, mask);
  } while (++count < samples && ((count & kStopCheckMask) != 0 || !selftest_stop_requested()));
  const int64_t elapsed_us = monotonic_us() - start;
  // Below one millisecond the rate comes from the microseconds.
  const double rate =
      elapsed_us >= 1000
          ? static_cast<double>(count) / static_cast<double>(elapsed_us / 1000) / 1000.0
          : static_cast<double>(count) / static_cast<double>(elapsed_us > 0 ? elapsed_us : 1);
  base::print_line("End: " + local_time_text() + " (" + fixed_decimals(rate, 3) + "MHz)");
}

namespace {

// The LED tests say so, instead of toggling nothing, where the LED is not on a SoC pin.
bool status_led_missing(const std::string& test) {
  // A negative rpi_status_led() means no SoC GPIO drives the LED.
  if (rpi_status_led() >= 0) return false;
  base::print_line(test + ": this board's status LED is not on a GPIO of the SoC");
  return true;
}

}  // namespace

void GPIO_Toggle_Test_LED() {
  if (!status_led_missing("GPIO_Toggle_Test_LED")) GPIO_Toggle_Test(rpi_status_led(), 100000000);
}

void GPIO_PIN_TOGGLE_TEST() {
  if (status_led_missing("GPIO_PIN_TOGGLE_TEST")) return;
  const std::string led = Num2Str(rpi_status_led());
  base::print_line("Start of GPIO_PIN_TOGGLE_TEST (Let the Status-LED blink " + std::string("10") +
                   " times)");
  base::print_line("Set GPIO" + led + " to OUTPUT");
  gpio_set_OUTPUT(rpi_status_led());
  for (int32_t k = 10; k >= 1; --k) {
    base::print_line(Num2Str(k, 3) + ". Set StatusLED (GPIO" + led + ") to 1");
    LED_Status(true);
    const bool lit_full_time = core::selftest_wait(1000);
    base::print_line(Num2Str(k, 3) + ". Set StatusLED (GPIO" + led + ") to 0");
    LED_Status(false);
    // This check comes only after the LED is off, so a stop during the lit second never leaves it
    // on.
    if (!lit_full_time || !core::selftest_wait(1000)) break;
    base::print_line("");
  }
  base::print_line("End of GPIO_PIN_TOGGLE_TEST");
}

void GPIO_PWM_Test(int32_t gpio, bool hardware) {
  GPIO_struct_t pin;
  GPIO_SetStruct(pin, hardware ? PWMHW : PWMSW, 1, gpio, hardware ? "HW PWM_TEST" : "SW PWM_TEST",
                 0);
  // A range of 1000 gives duty values 0 to 999; hardware runs at 50000 Hz and software at 50 Hz.
  pwm_SetStruct(pin, 0, hardware ? 50000.0 : 50.0, 1000, 0);
  pwm_SetClock(pin);
  if (!GPIO_Setup(pin)) {
    LOG_Line(Log_ERROR, "GPIO_PWM_Test: GPIO" + Num2Str(gpio) + " Init has failed");
    return;
  }
  hdrpin_show();
  GPIO_ShowStruct(pin);
  uint32_t value = 0;
  // loop advances only in the branch past 999. Hardware steps by 1 every 10 ms and software by 10
  // every 100 ms, so each sweep takes about 10 s, plus the 3 s hold at 999, and it runs twice.
  for (int loop = 1; loop <= 2;) {
    if (value > 999) {
      pwm_Write(pin, 999);
      base::print_line("Loop(" + Num2Str(loop) + "/" + "2" + "): reached max. pwm value: " + "999");
      if (!core::selftest_wait(3000)) break;
      GPIO_ShowStruct(pin);
      value = 0;
      ++loop;
    } else {
      pwm_Write(pin, value);
    }
    value += hardware ? 1 : 10;
    if (!core::selftest_wait(hardware ? 10 : 100)) break;
  }
  pwm_Write(pin, 0);
  // The descriptor lives on this stack: its software PWM thread has ended before it goes.
  pwm_DefaultStruct(pin);
  pwm_Stop(pin);
}

void GPIO_PWM_Test_All() {
  const std::string head = "GPIO_PWM_Test with GPIO" + std::string("18") + " Connector Pin" +
                           Num2Str(gpio_to_hdrpin(18));
  base::print_line(head + " SOFTWARE based");
  GPIO_PWM_Test(18, false);
  // The hardware run is skipped once a stop was asked for during the software run.
  if (!selftest_stop_requested()) {
    base::print_line(head + " HARDWARE based");
    GPIO_PWM_Test(18, true);
  }
  base::print_line("GPIO_PWM_Test END");
}

// The end-of-input result is dropped, since a single pin has no next one to skip.
void GPIO_Test(int32_t hdrpin) { test_header_pin(hdrpin); }

void GPIO_Test_All() {
  // These are header pin numbers, not GPIOs; test_header_pin maps each one through hdrpin_to_gpio.
  constexpr int32_t kPins26[] = {7, 11, 12, 13, 15, 16, 18, 22};
  constexpr int32_t kPins40[] = {29, 31, 32, 33, 35, 36, 37, 38, 40};
  for (int32_t pin : kPins26)
    if (!test_header_pin(pin)) return;
  // Pins 29 to 40 exist only on the 40-pin header.
  if (rpi_hdrpins() < 40) return;
  for (int32_t pin : kPins40)
    if (!test_header_pin(pin)) return;
}

}  // namespace pinwork
