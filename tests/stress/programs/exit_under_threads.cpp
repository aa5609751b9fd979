// Application threads keep switching and reading pins, a software PWM thread and an
// interrupt service run, while main returns: the library exit must neither fault nor
// leave a thread on a page it has given up.
#include <atomic>
#include <pinwork/pinwork.hpp>
#include <thread>

using namespace pinwork;

int main() {
  // The refusals of accesses after the exit are expected; only a fault or a sanitizer
  // report may show on standard error.
  LOG_SetLevel(Log_URGENT);
  static GPIO_struct_t pwm;
  GPIO_SetStruct(pwm, PWMSW, 1, 22, "pwm", 0);
  pwm_SetStruct(pwm, 0, 1000.0, 100, 50);
  if (!GPIO_Setup(pwm)) return 2;
  static isr_t isr;
  if (gpio_set_int(isr, 20, nullptr, true, OUTPUT) != 0) return 3;
  std::atomic<int> started{0};
  for (int32_t gpio : {17, 27}) {
    std::thread([gpio, &started] {
      started.fetch_add(1);
      for (bool level = false;; level = !level) {
        gpio_write_pin(gpio, level);
        gpio_read_pin(gpio);
      }
    }).detach();
  }
  while (started.load() < 2) std::this_thread::yield();
  return 0;
}
