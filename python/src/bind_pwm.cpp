/*
 * Exposes the PWM and servo calls to Python. GPIO_Setup and pwm_Setup go through setup_holding,
 * which runs the library call without the interpreter lock and, when a software PWM descriptor was
 * set up successfully, hands its Python object to hold_pwm so it stays alive while the thread
 * runs. pwm_Stop goes to stop_pwm, which stops the thread and lets the object go again.
 * pwm_SetFrequency answers a tuple because the library reports the output frequency through an out
 * parameter.
 */
#include "bindings.hpp"
#include "running_threads.hpp"

namespace pinwork::python {
namespace {

// GPIO_Setup and pwm_Setup may start a software PWM thread on the descriptor.
template <bool (*setup)(GPIO_struct_t&)>
bool setup_holding(const py::object& owner) {
  // The argument arrives as a py::object rather than a GPIO_struct_t& so that this very object can
  // be held afterwards; anything else raises TypeError naming gpio_struct.
  auto& descriptor = record_argument<GPIO_struct_t>(owner, "gpio_struct");
  // Read before the call: a started software PWM pin reports itself as an output.
  const bool software = descriptor.Port_Dir == PWMSW;
  bool ok;
  {
    // The lock is taken back before hold_pwm, which touches a Python-side table.
    py::gil_scoped_release unlocked;
    ok = setup(descriptor);
  }
  // A failed setup or a descriptor of another mode is not held, so nothing keeps it alive past its
  // last Python reference.
  if (ok && software) hold_pwm(owner, descriptor);
  return ok;
}

// HWAccess is a read-write field, and pybind11's def_readwrite hands it out tied to its servo;
// GPIO_Setup(servo.HWAccess) therefore holds an object that keeps the servo alive too.
void bind_servo(py::module_& m) {
  py::class_<SERVO_struct_t>(m, "SERVO_struct_t",
                             "A hobby servo on a software PWM pin; HWAccess is its descriptor.")
      .def(py::init<>())
      .def_readwrite("HWAccess", &SERVO_struct_t::HWAccess)
      .def_readwrite("angle", &SERVO_struct_t::angle)
      .def_readwrite("min_value", &SERVO_struct_t::min_value)
      .def_readwrite("mid_value", &SERVO_struct_t::mid_value)
      .def_readwrite("max_value", &SERVO_struct_t::max_value);
  m.def("SERVO_SetLimits", &SERVO_SetLimits, py::arg("servo"), py::arg("min"), py::arg("mid"),
        py::arg("max"), "Sets the PWM values for -180, 0 and +180 degrees; the angle becomes 0.");
  m.def("SERVO_Setup", &SERVO_Setup, nogil(), py::arg("servo"), py::arg("hdrpin"), py::arg("nr"),
        py::arg("range"), py::arg("min"), py::arg("mid"), py::arg("max"),
        py::arg("description") = "", py::arg("freq") = 50.0,
        "Fills the servo on a header pin at its mid value; GPIO_Setup(servo.HWAccess) starts it.");
  m.def("SERVO_Write", &SERVO_Write, py::arg("servo"), py::arg("angle"),
        "Moves the servo to angle degrees (-180 to 180).");
  // Runs until stopped, so it must not hold the lock: otherwise no other Python thread could run
  // to ask the self-tests to stop.
  m.def("SERVO_Test", &SERVO_Test, nogil(),
        "Sets up three servos on header pins 15, 16 and 18 and reports once a second until "
        "the self-tests are asked to stop.");
}

}  // namespace

void bind_pwm(py::module_& m) {
  m.def("GPIO_Setup", &setup_holding<&GPIO_Setup>, py::arg("gpio_struct"),
        "Programs flags and mode into the hardware; answers initok.");
  m.def("pwm_Setup", &setup_holding<&pwm_Setup>, py::arg("gpio_struct"),
        "Starts the hardware channel or the software PWM thread; answers initok.");
  // Bound to stop_pwm rather than the library call, so the held owner is dropped once the thread
  // has ended.
  m.def("pwm_Stop", &stop_pwm, py::arg("gpio_struct"),
        "Stops the descriptor's software PWM thread and returns once it has ended (pin low).");
  m.def("pwm_SetStruct", &pwm_SetStruct, nogil(), py::arg("gpio_struct"), py::arg("mode"),
        py::arg("freq"), py::arg("range"), py::arg("value"),
        "Sets mode, frequency (Hz), range and value; stops a running software PWM thread.");
  m.def("pwm_DefaultStruct", &pwm_DefaultStruct, py::arg("gpio_struct"), nogil(),
        "pwm_SetStruct with the defaults: 600 kHz and range 1024 for PWMHW, else 50 Hz and 1000.");
  m.def("pwm_CalcDutyCycle", &pwm_CalcDutyCycle, py::arg("period"), py::arg("value"),
        py::arg("range"), "High time in microseconds of value out of range within period.");
  m.def("pwm_LimitValue", &pwm_LimitValue, py::arg("value"), py::arg("range"),
        "value below range, wrapped by the range when not.");
  m.def("pwm_Write", &pwm_Write, py::arg("gpio_struct"), py::arg("value"),
        "Sets the duty value (and the data register of a hardware channel).");
  m.def("pwm_SetClock", &pwm_SetClock, py::arg("gpio_struct"), nogil(),
        "Programs the PWM clock divisor from pwm_freq (hardware PWM only).");
  m.def(
      "pwm_SetFrequency",
      [](GPIO_struct_t& gpio_struct, double hz) {
        // Filled by the library through its reference argument; Python has no out parameters, so
        // the value comes back as the tuple's second item.
        double output_hz = 0;
        bool ok;
        {
          py::gil_scoped_release unlocked;  // the clock takes milliseconds to settle
          ok = pwm_SetFrequency(gpio_struct, hz, output_hz);
        }
        return py::make_tuple(ok, output_hz);
      },
      py::arg("gpio_struct"), py::arg("hz"),
      "Hardware PWM: picks clock divisor and range for an output of hz and programs the clock; "
      "(ok, the output frequency or, when refused, the nearest possible one).");
  bind_servo(m);
}

}  // namespace pinwork::python
