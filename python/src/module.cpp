/*
 * Holds the GPIO range check shared by the bindings and the entry point of the _pinwork extension
 * module, which binds each group of calls into one module and adds _shutdown.
 */
#include "bindings.hpp"
#include "running_threads.hpp"

namespace pinwork::python {

int32_t checked_gpio(const char* op, int32_t gpio) {
  // kGpioCount itself is refused: for gpio_set 60 this raises ValueError "gpio_set: invalid GPIO
  // 60".
  if (gpio < 0 || gpio >= kGpioCount)
    throw py::value_error(std::string(op) + ": invalid GPIO " + std::to_string(gpio));
  return gpio;
}

}  // namespace pinwork::python

PYBIND11_MODULE(_pinwork, m) {
  using namespace pinwork::python;
  m.doc() = "Raspberry Pi hardware access: GPIO, PWM, interrupts, buses and devices";
  m.attr("__version__") = PINWORK_VERSION;
  bind_log_board(m);
  bind_format_time(m);
  bind_gpio(m);
  bind_fast_pins(m);
  bind_pwm(m);
  bind_interrupt(m);
  bind_bus(m);
  bind_devices(m);
  bind_printouts(m);
  bind_sim(m);
  m.def("_shutdown", &stop_running_threads,
        "Releases every interrupt installed from Python and stops its PWM threads and "
        "encoders; safe to call more than once.");
}
