// Blinks the board's status LED five times.
//   PINWORK_SIM=pi2b ./pinwork-blink-led
#include <iostream>
#include <pinwork/pinwork.hpp>

using namespace pinwork;

int main() {
  if (!board_supported()) return 1;  // the library has logged why
  const int32_t led = rpi_status_led();
  gpio_set_OUTPUT(led);
  for (int n = 1; n <= 5; ++n) {
    LED_Status(true);
    wait_milliseconds(250);
    LED_Status(false);
    wait_milliseconds(250);
    std::cout << "blink " << n << " on GPIO" << led << '\n';
  }
}
