// Reports the presses of a button on GPIO 17 (wired to ground, so a press is a falling
// edge) through the interrupt service, for ten seconds or five presses.
//   PINWORK_SIM=pi2b ./pinwork-button-presses
#include <atomic>
#include <iostream>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <thread>

using namespace pinwork;

namespace {

constexpr int32_t kButton = 17;
std::atomic<int> presses{0};

// Runs on the interrupt's service thread.
int32_t on_press(int32_t gpio) {
  std::cout << "press " << ++presses << " on GPIO" << gpio << '\n' << std::flush;
  return 0;
}

// A laptop has no button: on the simulated board, press it five times from here.
void press_simulated_button() {
  for (int n = 0; n < 5; ++n) {
    wait_milliseconds(200);
    sim::set_input(kButton, false);
    wait_milliseconds(200);
    sim::set_input(kButton, true);
  }
}

}  // namespace

int main() {
  if (!board_supported()) return 1;
  gpio_set_PULLUP(kButton, true);
  isr_t button{};
  if (gpio_set_int(button, kButton, on_press, false, INPUT) != 0) return 1;
  gpio_int_enable(button);

  std::thread presser;
  if (sim::active()) {
    sim::set_input(kButton, true);
    presser = std::thread(press_simulated_button);
  }
  DateTime deadline;
  deadline_set(deadline, 10000);
  while (presses < 5 && !deadline_reached(deadline)) wait_milliseconds(50);
  if (presser.joinable()) presser.join();

  gpio_int_disable(button);
  gpio_int_release(button);
  std::cout << presses << " presses\n";
}
