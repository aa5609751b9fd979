/*
 * Builds the sim submodule, which lets Python drive the simulated board's inputs and wires and
 * read back pin levels, functions, pulls, recorded edges, sysfs writes, I2C registers and the
 * digital I/O boards. Most entries map straight onto the sim functions. Those taking a GPIO pass
 * it through the checked lambda first, so an out-of-range number raises ValueError before the
 * simulator sees it. restart runs without the interpreter lock because it runs the library's exit
 * and start.
 */
#include <pybind11/stl.h>

#include <pinwork/sim.hpp>

#include "bindings.hpp"

namespace pinwork::python {

// pinwork.sim: the simulated board, to drive inputs and read back what the library did.
void bind_sim(py::module_& parent) {
  py::module_ m = parent.def_submodule("sim", "The simulated board (PINWORK_SIM=<board>).");
  // Only read-only fields are exposed; Python gets edges back from the recorder and cannot build
  // or change one.
  py::class_<sim::Edge>(m, "Edge", "One level change of a pin.")
      .def_readonly("gpio", &sim::Edge::gpio)
      .def_readonly("level", &sim::Edge::level)
      .def_readonly("time_ns", &sim::Edge::time_ns)
      .def("__repr__", [](const sim::Edge& e) {
        // The repr is built field by field with std::to_string, for example Edge(gpio=22, level=1,
        // time_ns=5000).
        return "Edge(gpio=" + std::to_string(e.gpio) + ", level=" + std::to_string(e.level) +
               ", time_ns=" + std::to_string(e.time_ns) + ")";
      });
  m.def("active", &sim::active, "True while a simulated board stands in for the hardware.");
  m.def("board_names", &sim::board_names, "Names accepted by PINWORK_SIM and restart().");
  m.def("set_missing", &sim::set_missing, py::arg("path"), py::arg("missing"),
        "Makes a board path (device node or kernel file) missing, or present again.");
  m.def(
      "restart",
      [](const std::string& name, bool rp1_pwm0_enabled) {
        sim::BoardFiles files;
        // Without the flag, or when board_files does not know the name, restart goes by name and
        // its answer tells Python whether the name was accepted. Only with the flag and known
        // files is the board restarted from the file set, with PWM0 bound, and the answer is then
        // true.
        if (!rp1_pwm0_enabled || !sim::board_files(name, files)) return sim::restart(name);
        files.rp1_pwm0_enabled = true;
        sim::restart(files);
        return true;
      },
      py::arg("name"), py::kw_only(), py::arg("rp1_pwm0_enabled") = false,
      py::call_guard<py::gil_scoped_release>(),
      "Runs the library exit, switches to the named board and starts again; on a Pi 5 "
      "family board rp1_pwm0_enabled binds the kernel's PWM0 driver, as its overlay does.");
  // Reuses checked_gpio through a cast to int32_t. A negative Python int fails pybind11's
  // conversion to unsigned (TypeError), while a very large value wraps: 4294967295 becomes -1 and
  // raises ValueError.
  auto checked = [](const char* op, unsigned gpio) {
    return static_cast<unsigned>(checked_gpio(op, static_cast<int32_t>(gpio)));
  };
  m.def(
      "set_input",
      [checked](unsigned gpio, bool level) { sim::set_input(checked("set_input", gpio), level); },
      py::arg("gpio"), py::arg("level"),
      "Drives a GPIO from outside, as a switch would; an output pin ignores it.");
  m.def(
      "release_input",
      [checked](unsigned gpio) { sim::release_input(checked("release_input", gpio)); },
      py::arg("gpio"), "Stops driving a GPIO from outside: its pull decides its level again.");
  m.def(
      "connect",
      [checked](unsigned a, unsigned b) {
        // Both ends are checked before the wire is made, a first, so a bad a raises before b is
        // looked at.
        return sim::connect(checked("connect", a), checked("connect", b));
      },
      py::arg("a"), py::arg("b"),
      "Joins two GPIOs with a wire, as a jumper between two header pins; False for a GPIO "
      "joined to itself.");
  m.def(
      "disconnect",
      [checked](unsigned a, unsigned b) {
        sim::disconnect(checked("disconnect", a), checked("disconnect", b));
      },
      py::arg("a"), py::arg("b"), "Takes a wire away again.");
  m.def("wire_conflicts", &sim::wire_conflicts,
        "The GPIOs that drive a net at different levels now, ascending; empty without a fight.");
  m.def(
      "level_reads",
      [checked](unsigned gpio) { return sim::level_reads(checked("level_reads", gpio)); },
      py::arg("gpio"), "How often the library has read the level word holding a GPIO.");
  m.def(
      "pin_level", [checked](unsigned gpio) { return sim::pin_level(checked("pin_level", gpio)); },
      py::arg("gpio"), "The level of a GPIO.");
  m.def(
      "pin_function",
      [checked](unsigned gpio) { return sim::pin_function(checked("pin_function", gpio)); },
      py::arg("gpio"), "The function-select code of a GPIO.");
  m.def(
      "pin_pull", [checked](unsigned gpio) { return sim::pin_pull(checked("pin_pull", gpio)); },
      py::arg("gpio"), "The pull resistor: 0 none, 1 down, 2 up.");
  // Two overloads share one name; pybind11 tries them in order, so edges() takes this one and
  // edges(22) takes the next. The gpio of the second is not passed through checked.
  m.def("edges", py::overload_cast<>(&sim::edges), "Every recorded level change, oldest first.");
  m.def("edges", py::overload_cast<unsigned>(&sim::edges), py::arg("gpio"),
        "The recorded level changes of one GPIO, oldest first.");
  m.def("clear_edges", &sim::clear_edges, "Forgets the recorded level changes.");
  m.def("set_sysfs_gpio_base", &sim::set_sysfs_gpio_base, py::arg("base"),
        "Moves the SoC's gpiochip in the sysfs GPIO tree to another first number.");
  m.def("sysfs_gpio_base", &sim::sysfs_gpio_base,
        "The first sysfs number of the SoC's gpiochip (0 without a board).");
  m.def("sysfs_gpio_writes", &sim::sysfs_gpio_writes,
        "Every write into the sysfs GPIO tree (the latest 65536 at most).");
  m.def("clear_sysfs_gpio_writes", &sim::clear_sysfs_gpio_writes, "Forgets the sysfs writes.");
  m.def(
      "i2c_registers",
      [](int bus, uint16_t address, uint8_t first, size_t count) {
        // Wrapped in bytes so Python sees raw register values, not text.
        return py::bytes(sim::i2c_registers(bus, address, first, count));
      },
      py::arg("bus"), py::arg("address"), py::arg("first"), py::arg("count"),
      "count registers of a register-file device from first on.");
  m.def(
      "i2c_set_registers",
      [](int bus, uint16_t address, uint8_t first, const py::bytes& bytes) {
        sim::i2c_set_registers(bus, address, first, bytes);
      },
      py::arg("bus"), py::arg("address"), py::arg("first"), py::arg("bytes"),
      "Sets registers of a register-file device from first on.");
  m.def("piface_attach", &sim::piface_attach, py::arg("boards") = 1,
        "Puts the digital I/O boards on chip select 0.");
  m.def("piface_set_inputs", &sim::piface_set_inputs, py::arg("board"), py::arg("active_mask"),
        "Inputs of a board held active.");
  m.def("piface_register", &sim::piface_register, py::arg("board"), py::arg("address"),
        "A register of a board as the chip holds it.");
}

}  // namespace pinwork::python
