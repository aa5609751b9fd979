// Blinks the board's status LED five times; where the library cannot reach that LED (it
// sits behind the firmware on a Pi 3, on the SoC's own GPIO on a Pi 5), an LED on GPIO 17
// (header pin 11, through a resistor to ground) instead. The LED's pin is an input again
// once the program ends.
//   PINWORK_SIM=pi2b ./pinwork-blink-led
#include <iostream>
#include <pinwork/pinwork.hpp>

using namespace pinwork;

namespace {
constexpr int32_t kHeaderLed = 17;
}

int main() {
  if (!board_supported()) return 1;  // the library has logged why
  const int32_t gpio = rpi_status_led() >= 0 ? rpi_status_led() : kHeaderLed;
  Result<OutputPin> led = OutputPin::open(static_cast<unsigned>(gpio));
  if (!led) return 1;  // the reason is logged, and in led.error()
  for (int n = 1; n <= 5; ++n) {
    led->on();
    wait_milliseconds(250);
    led->off();
    wait_milliseconds(250);
    std::cout << "blink " << n << " on GPIO" << led->gpio() << '\n';
  }
}
