#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::python {

namespace py = pybind11;

// Calls that wait for a thread, a timer or a device run without the interpreter lock, so
// the library's threads can call back into Python meanwhile.
using nogil = py::call_guard<py::gil_scoped_release>;

// Raises ValueError with the library's own refusal text for a number outside 0 to 53,
// where the library would only log and ignore the call.
int32_t checked_gpio(const char* op, int32_t gpio);

// Binds a call whose first argument is a GPIO, refusing numbers outside 0 to 53 with
// ValueError instead of the library's log line; extra goes to def (nogil(), say).
template <typename... Args, typename... Extra>
void def_pin(py::module_& m, const char* name, void (*call)(int32_t, Args...), const char* doc,
             const Extra&... extra) {
  m.def(
      name, [name, call](int32_t gpio, Args... args) { call(checked_gpio(name, gpio), args...); },
      doc, extra...);
}

// The record behind an argument that is taken as a Python object (to keep it alive while
// a library thread uses it); anything else is a TypeError, as for typed arguments.
template <typename Record>
Record& record_argument(const py::object& argument, const char* op) {
  if (!py::isinstance<Record>(argument))
    throw py::type_error(std::string(op) + ": expected " +
                         py::str(py::type::of<Record>().attr("__name__")).cast<std::string>() +
                         ", got " +
                         py::str(py::type::of(argument).attr("__name__")).cast<std::string>());
  return argument.cast<Record&>();
}

void bind_gpio(py::module_& m);
void bind_fast_pins(py::module_& m);
void bind_pwm(py::module_& m);
void bind_interrupt(py::module_& m);
void bind_log_board(py::module_& m);
void bind_format_time(py::module_& m);
void bind_bus(py::module_& m);
void bind_devices(py::module_& m);
void bind_printouts(py::module_& m);
void bind_sim(py::module_& m);

}  // namespace pinwork::python
