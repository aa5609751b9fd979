/*
 * Registers the text-formatting and timing functions on the Python module; bind_format_time runs
 * bind_format and then bind_time. Most entries bind a function pointer directly and add argument
 * names, defaults and a docstring. Lambdas are used where a C++ signature has no direct Python
 * form: an out-parameter becomes a returned (ok, value) tuple, a bytes object is handed on, or a
 * nanosecond count is checked before the GIL is released for the wait.
 */
#include <pybind11/stl.h>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

void bind_format(py::module_& m) {
  m.def("Select_Item", &Select_Item, py::arg("text"), py::arg("delim"), py::arg("quote"),
        py::arg("index"),
        "Field index (from 1) of text split at delim, honouring quote; index <= 0 gives the "
        "field count.");
  m.def("Item_Count", &Item_Count, py::arg("text"), py::arg("delim"), py::arg("quote"),
        "Number of fields of text (0 for an empty text).");
  m.def("Num2Str", &Num2Str, py::arg("value"), py::arg("width") = 0,
        "Decimal, padded on the left with blanks to at least width characters.");
  m.def("UNum2Str", &UNum2Str, py::arg("value"), py::arg("width") = 0,
        "Unsigned decimal, padded on the left with blanks.");
  m.def("Num2Hex", &Num2Hex, py::arg("value"), py::arg("digits"),
        "Upper-case hexadecimal, zero-padded to at least digits digits.");
  // The py::bytes parameter admits only a bytes object, so a str is refused with a TypeError
  // before Bytes2Hex runs; the bytes reach Bytes2Hex through py::bytes' conversion to std::string.
  m.def(
      "Bytes2Hex", [](const py::bytes& bytes) { return Bytes2Hex(bytes); }, py::arg("bytes"),
      "Every byte as two hexadecimal digits.");
  m.def("Num2Dec2", &Num2Dec2, py::arg("value"), "Decimal with at least two digits.");
  m.def("Bool2Bin", &Bool2Bin, py::arg("value"), "\"1\" or \"0\".");
  m.def("Bool2LVL", &Bool2LVL, py::arg("value"), "\"H\" or \"L\".");
  m.def("Bool2Str", &Bool2Str, py::arg("value"), "\"TRUE\" or \"FALSE\".");
  m.def(
      "Str2UNum",
      [](const std::string& text) {
        // value starts at 0, so the tuple holds a defined number even if Str2UNum reports failure
        // without storing anything.
        uint32_t value = 0;
        bool ok = Str2UNum(text, value);
        // A Python int cannot be passed by reference, so the success flag and the parsed number
        // come back together as one tuple.
        return py::make_tuple(ok, value);
      },
      py::arg("text"), "(ok, value): the whole text as decimal, 0x/$ hex, % binary or & octal.");
  m.def(
      "Str2Num",
      [](const std::string& text) {
        // Same pattern as Str2UNum. The value is signed 32-bit, so Python receives a negative int
        // where the text gives one.
        int32_t value = 0;
        bool ok = Str2Num(text, value);
        return py::make_tuple(ok, value);
      },
      py::arg("text"), "(ok, value): signed form of Str2UNum.");
  // right_align defaults to false, so a two-argument call gives the left-aligned form.
  m.def("FixWidth", &FixWidth, py::arg("text"), py::arg("width"), py::arg("right_align") = false,
        "Exactly width characters: cut, then padded.");
  m.def("Upper", &Upper, py::arg("text"), "ASCII letters to upper case.");
  m.def("Lower", &Lower, py::arg("text"), "ASCII letters to lower case.");
  m.def("CharPrintable", &CharPrintable, py::arg("c"),
        "The character itself from code 32 on, else ^ and c XOR 64.");
  m.def("StrPrintable", &StrPrintable, py::arg("text"), "CharPrintable of every character.");
  m.def("FilterChars", &FilterChars, py::arg("text"), py::arg("allowed"),
        "The characters of text that occur in allowed.");
  m.def("XORChecksum", &XORChecksum, py::arg("text"), "XOR of all character codes.");
  m.def("TimeSign", &TimeSign, py::arg("a"), py::arg("b"),
        "+1 when a is not earlier than b, otherwise -1.");
  m.def("MillisBetween", &MillisBetween, py::arg("a"), py::arg("b"),
        "Signed whole milliseconds from b to a.");
}

void bind_time(py::module_& m) {
  m.def("wait_milliseconds", &wait_milliseconds, py::arg("milliseconds"), nogil(),
        "Sleeps the whole duration.");
  m.def("wait_microseconds", &wait_microseconds, py::arg("us"), nogil(),
        "Waits at least us microseconds: sleeps whole milliseconds, busy-waits the rest.");
  m.def(
      "wait_nanoseconds",
      [](int32_t ns) {
        // The range check runs while the GIL is still held, so a refused count raises ValueError
        // at once without any sleep. For example, -1 and 1000000000 are refused, and 999999999
        // passes.
        if (ns < 0 || ns >= 1000000000)
          throw py::value_error("wait_nanoseconds: " + std::to_string(ns) +
                                " ns is not below one second");
        // unlocked releases the GIL for the wait and takes it back when the lambda returns, so
        // other Python threads keep running during the sleep.
        py::gil_scoped_release unlocked;
        wait_nanoseconds(ns);
      },
      py::arg("ns"), "One sleep request of ns nanoseconds (below one second).");
  m.def("get_microseconds", &get_microseconds, "Wall clock in microseconds since 1970.");
  m.def(
      "deadline_set",
      [](int64_t milliseconds) {
        // deadline_set fills an out-parameter. The lambda starts it at 0 and returns the filled
        // DateTime, which Python later passes to deadline_reached.
        DateTime deadline = 0;
        deadline_set(deadline, milliseconds);
        return deadline;
      },
      py::arg("milliseconds"), "A deadline milliseconds from now (immune to wall-clock changes).");
  m.def("deadline_reached", &deadline_reached, py::arg("deadline"),
        "True when deadline is not later than now.");
  m.def("now_local", &now_local, "The current local date and time (days since 1899-12-30).");
  m.def("now_utc", &now_utc, "now_local moved back by the time-zone offset.");
  m.def("tz_init", &tz_init, "Takes the local time-zone offset from the system.");
  m.def("tz_text", &tz_text, "The zone offset as \"+hh:mm\" or \"-hh:mm\".");
  m.def("tz_minutes", &tz_minutes, "The zone offset east of UTC in minutes.");
}

}  // namespace

void bind_format_time(py::module_& m) {
  // bind_format runs first and bind_time second. The two register disjoint names, so the order
  // only decides the attribute order in the module.
  bind_format(m);
  bind_time(m);
}

}  // namespace pinwork::python
