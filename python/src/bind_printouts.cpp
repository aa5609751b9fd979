/*
 * Binds two kinds of output calls. Name and dump-line functions return their text. Printing
 * functions are wrapped by def_printout so their output is run through print_to_python_stdout and
 * appears on sys.stdout. bind_printouts runs the register dumps, then the board printouts, then
 * the device printouts. Calls that take arguments pass their py::arg names to def_printout after
 * the docstring, and def_printout forwards them to m.def.
 */
#include <pybind11/stl.h>

#include <string>
#include <tuple>
#include <vector>

#include "bindings.hpp"
#include "python_stdout.hpp"

namespace pinwork::python {
namespace {

// Binds a call that prints, its lines going to sys.stdout.
template <typename... Args, typename... Extra>
void def_printout(py::module_& m, const char* name, void (*print)(Args...), const char* doc,
                  const Extra&... extra) {
  // print is captured by value in the outer lambda, and the arguments by reference in the inner
  // one; the inner one runs only during print_to_python_stdout, while args is still alive. Any
  // py::arg extras must match the number of print's parameters.
  m.def(
      name, [print](Args... args) { print_to_python_stdout([&] { print(args...); }); }, doc,
      extra...);
}

void bind_register_dumps(py::module_& m) {
  // The name and line functions return strings instead of printing, so they need no stdout
  // redirection.
  m.def("gpio_reg_name", &gpio_reg_name, py::arg("idx"),
        "Name of a GPIO word (\"GPFSEL1\", \"GPPUD0\", \"Reg[6]\").");
  m.def("gpio_reg_line", &gpio_reg_line, py::arg("idx"), py::arg("value"),
        "Dump line of a GPIO word: name, bit string and the decoded pins or the hex value.");
  m.def("pwm_reg_name", &pwm_reg_name, py::arg("idx"),
        "Name of a PWM word (\"PWMCTL\", \"PWM0RNG\", \"Reg[3]\").");
  m.def("pwm_reg_line", &pwm_reg_line, py::arg("idx"), py::arg("value"),
        "Dump line of a PWM or clock word: name, bit string and the hex value.");
  def_printout(m, "show_reg_ruler", &show_reg_ruler,
               "Prints the bit-position ruler that lines up with the dump lines.");
  def_printout(m, "GPIO_show_regs", &GPIO_show_regs,
               "Prints the GPIO area: summary, ruler and words 0 to 41.");
  def_printout(m, "pwm_show_regs", &pwm_show_regs,
               "Prints the PWM area: summary, ruler and words 0 to 9.");
  def_printout(m, "clk_show_regs", &clk_show_regs,
               "Prints the PWM clock: summary, ruler and words 40 and 41.");
}

void bind_board_printouts(py::module_& m) {
  m.def(
      "hdrpin_info",
      [](int32_t hdrpin) {
        // hdrpin_info fills three out-strings. They start empty and come back as one Python tuple
        // in the order signal, direction, level.
        std::string signal, direction, level;
        hdrpin_info(hdrpin, signal, direction, level);
        return std::make_tuple(signal, direction, level);
      },
      py::arg("hdrpin"), "(signal, direction, level) texts of a header pin.");
  def_printout(m, "hdrpin_show", &hdrpin_show, "Prints the connector listing, two pins a line.");
  def_printout(m, "GPIO_ShowStruct", &GPIO_ShowStruct, "Prints a pin descriptor in four lines.",
               py::arg("gpio_struct"));
  def_printout(m, "rpi_show_info", &rpi_show_info, "Prints the six board information lines.");
  def_printout(m, "rpi_show_all", &rpi_show_all,
               "Prints the board information, the three area dumps and the connector listing.");
  def_printout(m, "ShowStringList", &ShowStringList, "Writes every line to standard output.",
               py::arg("lines"));
}

void bind_device_printouts(py::module_& m) {
  m.def(
      "i2c_show_answer",
      [](const py::bytes& bytes) {
        // The bytes are copied into a std::string before printing starts, so the deferred call
        // works on a plain C++ string.
        const std::string answer = bytes;
        print_to_python_stdout([&] { i2c_show_answer(answer); });
      },
      py::arg("bytes"), "Prints the bytes in hexadecimal, or that the device is not responding.");
  def_printout(m, "pfio_show_regs", &pfio_show_regs, "Prints IOCON, GPIOA, IODIRA, IODIRB, GPPUB.",
               py::arg("devadr"));
  def_printout(m, "RFM22B_ShowChipType", &RFM22B_ShowChipType,
               "Prints the radio's chip type read from its version register.");
  def_printout(m, "ptmx_show_received", &ptmx_show_received, "Prints \"Received: \" and the text.",
               py::arg("text"));
  // SPI_Show_Dev writes to the log at debug level, so it is bound directly and not wrapped by
  // def_printout.
  m.def("SPI_Show_Dev", &SPI_Show_Dev, py::arg("dev"), py::arg("idx"),
        "Dumps a device's settings at debug level.");
}

}  // namespace

void bind_printouts(py::module_& m) {
  // The three groups register disjoint names; their order only decides attribute order.
  bind_register_dumps(m);
  bind_board_printouts(m);
  bind_device_printouts(m);
}

}  // namespace pinwork::python
