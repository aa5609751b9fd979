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
  if (value < 0 || value >= kGpioCount) {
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

// Fills slots from the positional arguments, then from the keyword ones by name, as a
// Python function with these parameters would; kwnames is null for a positional call.
template <size_t N>
bool take_arguments(const char* op, const char* const (&names)[N], PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames, PyObject* (&slots)[N]) {
  if (nargs > static_cast<Py_ssize_t>(N)) {
    PyErr_Format(PyExc_TypeError, "%s() takes %zu positional arguments (%zd given)", op, N, nargs);
    return false;
  }
  for (size_t i = 0; i < N; ++i) slots[i] = static_cast<Py_ssize_t>(i) < nargs ? args[i] : nullptr;
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
    size_t i = 0;
    while (i < N && PyUnicode_CompareWithASCIIString(keyword, names[i]) != 0) ++i;
    if (i == N) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", op, keyword);
      return false;
    }
    if (slots[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", op, names[i]);
      return false;
    }
    slots[i] = args[nargs + k];
  }
  for (size_t i = 0; i < N; ++i)
    if (slots[i] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", op, names[i]);
      return false;
    }
  return true;
}

constexpr const char* kGpioLevel[] = {"gpio", "level"};
constexpr const char* kGpio[] = {"gpio"};

PyObject* write_pin(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  constexpr const char* op = "gpio_write_pin";
  PyObject* slots[2];
  int32_t gpio = 0;
  bool level = false;
  if (!take_arguments(op, kGpioLevel, args, nargs, kwnames, slots) ||
      !take_gpio(op, slots[0], gpio) || !take_level(op, slots[1], level))
    return nullptr;
  gpio_write_pin(gpio, level);
  Py_RETURN_NONE;
}

PyObject* read_pin(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  constexpr const char* op = "gpio_read_pin";
  PyObject* slots[1];
  int32_t gpio = 0;
  if (!take_arguments(op, kGpio, args, nargs, kwnames, slots) || !take_gpio(op, slots[0], gpio))
    return nullptr;
  return PyBool_FromLong(gpio_read_pin(gpio));
}

PyObject* pin_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  constexpr const char* op = "gpio_get_FSEL";
  PyObject* slots[1];
  int32_t gpio = 0;
  if (!take_arguments(op, kGpio, args, nargs, kwnames, slots) || !take_gpio(op, slots[0], gpio))
    return nullptr;
  return PyLong_FromLong(gpio_get_FSEL(gpio));
}

// The "--" line gives help() and inspect.signature() the parameter names; the typed line
// after it is the one the other bindings start with, for the stub generator.
PyMethodDef fast_pin_methods[] = {
    {"gpio_write_pin", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(write_pin)),
     METH_FASTCALL | METH_KEYWORDS,
     "gpio_write_pin($module, gpio, level)\n--\n\ngpio_write_pin(gpio: int, level: bool) -> "
     "None\n\nDrives the pin through GPSET or GPCLR."},
    {"gpio_read_pin", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(read_pin)),
     METH_FASTCALL | METH_KEYWORDS,
     "gpio_read_pin($module, gpio)\n--\n\ngpio_read_pin(gpio: int) -> bool\n\nThe pin's level from "
     "GPLEV."},
    {"gpio_get_FSEL", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(pin_function)),
     METH_FASTCALL | METH_KEYWORDS,
     "gpio_get_FSEL($module, gpio)\n--\n\ngpio_get_FSEL(gpio: int) -> int\n\nThe pin's current "
     "function-select code."},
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
