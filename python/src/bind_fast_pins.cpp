// gpio_write_pin, gpio_read_pin and gpio_get_FSEL as plain vectorcall builtins: the
// binding library's general call path (argument records, overload dispatch, casters)
// costs several times the pin access itself, and these are what a Python loop (and the
// gpiozero pin's state) calls millions of times.
// They accept and refuse what the other bindings do: an int that fits 32 bits (a float is
// a TypeError), a level with a truth value, ValueError for a GPIO outside 0 to 53.
#include <cstdint>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

bool type_error(const char* op, const char* what) {
  PyErr_Format(PyExc_TypeError, "%s(): %s", op, what);
  return false;
}

bool take_gpio(const char* op, PyObject* argument, int32_t& gpio) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(argument, &overflow);
  if (value == -1 && PyErr_Occurred()) return false;
  if (overflow != 0 || value < INT32_MIN || value > INT32_MAX)
    return type_error(op, "gpio must fit a 32-bit signed int");
  if (value < 0 || value > 53) {
    PyErr_Format(PyExc_ValueError, "%s: invalid GPIO %lld", op, value);
    return false;
  }
  gpio = static_cast<int32_t>(value);
  return true;
}

// True, False and None directly; other objects by their own truth value, as long as
// they define one as a number (a str or a list is refused, as by the other bindings).
bool take_level(const char* op, PyObject* argument, bool& level) {
  if (argument == Py_True || argument == Py_False || argument == Py_None) {
    level = argument == Py_True;
    return true;
  }
  const PyNumberMethods* number = Py_TYPE(argument)->tp_as_number;
  if (number == nullptr || number->nb_bool == nullptr)
    return type_error(op, "level must be a bool or a number");
  const int truth = number->nb_bool(argument);
  if (truth < 0) return false;
  level = truth != 0;
  return true;
}

bool expect_positional(const char* op, Py_ssize_t given, Py_ssize_t wanted) {
  if (given == wanted) return true;
  PyErr_Format(PyExc_TypeError, "%s() takes %zd positional arguments (%zd given)", op, wanted,
               given);
  return false;
}

PyObject* write_pin(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  constexpr const char* op = "gpio_write_pin";
  int32_t gpio = 0;
  bool level = false;
  if (!expect_positional(op, nargs, 2) || !take_gpio(op, args[0], gpio) ||
      !take_level(op, args[1], level))
    return nullptr;
  gpio_write_pin(gpio, level);
  Py_RETURN_NONE;
}

PyObject* read_pin(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  constexpr const char* op = "gpio_read_pin";
  int32_t gpio = 0;
  if (!expect_positional(op, nargs, 1) || !take_gpio(op, args[0], gpio)) return nullptr;
  return PyBool_FromLong(gpio_read_pin(gpio));
}

PyObject* pin_function(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  constexpr const char* op = "gpio_get_FSEL";
  int32_t gpio = 0;
  if (!expect_positional(op, nargs, 1) || !take_gpio(op, args[0], gpio)) return nullptr;
  return PyLong_FromLong(gpio_get_FSEL(gpio));
}

// The "--" line gives help() and inspect.signature() the parameter names.
PyMethodDef fast_pin_methods[] = {
    {"gpio_write_pin", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(write_pin)),
     METH_FASTCALL,
     "gpio_write_pin($module, gpio, level, /)\n--\n\nDrives the pin through GPSET or GPCLR."},
    {"gpio_read_pin", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(read_pin)),
     METH_FASTCALL, "gpio_read_pin($module, gpio, /)\n--\n\nThe pin's level from GPLEV."},
    {"gpio_get_FSEL", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(pin_function)),
     METH_FASTCALL,
     "gpio_get_FSEL($module, gpio, /)\n--\n\nThe pin's current function-select code."},
};

}  // namespace

void bind_fast_pins(py::module_& m) {
  for (PyMethodDef& method : fast_pin_methods) {
    PyObject* function = PyCFunction_NewEx(&method, m.ptr(), m.attr("__name__").ptr());
    if (function == nullptr) throw py::error_already_set();
    m.add_object(method.ml_name, py::reinterpret_steal<py::object>(function));
  }
}

}  // namespace pinwork::python
