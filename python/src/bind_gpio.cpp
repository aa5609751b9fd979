/*
 * Registers the GPIO side of the module: enums for pin modes, pin flags and the Pi 5's function
 * codes, the PWM and pin-descriptor structs, raw register access, header-pin tables, per-pin
 * settings and the descriptor calls. bind_gpio calls its five helpers in a fixed order.
 * bind_records comes first, so the enum and struct types are already registered when the later
 * functions are defined, and those functions' generated signatures name the Python types. Several
 * lambdas pass the gpio through checked_gpio along with their Python name before calling into the
 * C layer.
 */
#include <pybind11/stl.h>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

void bind_records(py::module_& m) {
  // export_values also places every mode at module level. That is how INPUT serves as the default
  // direction in gpio_set_int without the t_port_dir prefix.
  py::enum_<t_port_dir>(m, "t_port_dir",
                        "Pin mode; the ordinals 0 to 7 are the function-select codes.")
      .value("INPUT", INPUT)
      .value("OUTPUT", OUTPUT)
      .value("ALT5", ALT5)
      .value("ALT4", ALT4)
      .value("ALT0", ALT0)
      .value("ALT1", ALT1)
      .value("ALT2", ALT2)
      .value("ALT3", ALT3)
      .value("PWMHW", PWMHW)
      .value("PWMSW", PWMSW)
      .value("control", control)
      .export_values();
  // Each value is a bit number, not a mask. A flags argument such as GPIO_SetStruct's is built as
  // (1 << PullUP) | (1 << RisingEDGE); PullUP | RisingEDGE would OR the bit numbers themselves.
  py::enum_<t_port_flags>(m, "t_port_flags",
                          "Pin flags: bit numbers of a flag set, (1 << PullUP) | ...")
      .value("Simulation", Simulation)
      .value("PullUP", PullUP)
      .value("PullDOWN", PullDOWN)
      .value("RisingEDGE", RisingEDGE)
      .value("FallingEDGE", FallingEDGE)
      .value("ReversePOLARITY", ReversePOLARITY)
      .export_values();
  // FSEL_RP1_A8 is also the upper bound gpio_set_ALT accepts on a BCM2712.
  py::enum_<t_fsel_rp1>(m, "t_fsel_rp1",
                        "gpio_get_FSEL's codes of the Pi 5's I/O chip functions without a "
                        "GPFSEL code.")
      .value("FSEL_RP1_A6", FSEL_RP1_A6)
      .value("FSEL_RP1_A7", FSEL_RP1_A7)
      .value("FSEL_RP1_A8", FSEL_RP1_A8)
      .value("FSEL_RP1_NONE", FSEL_RP1_NONE)
      .export_values();

  // py::init<> gives Python a default-constructed record. Every field is writable, and the same
  // type appears as the PWM field of GPIO_struct_t.
  py::class_<PWM_struct_t>(m, "PWM_struct_t", "PWM settings of a pin descriptor.")
      .def(py::init<>())
      .def_readwrite("pwm_mode", &PWM_struct_t::pwm_mode)
      .def_readwrite("pwm_dutycycle_us", &PWM_struct_t::pwm_dutycycle_us)
      .def_readwrite("pwm_period_us", &PWM_struct_t::pwm_period_us)
      .def_readwrite("pwm_dutyrange", &PWM_struct_t::pwm_dutyrange)
      .def_readwrite("value", &PWM_struct_t::value)
      .def_readwrite("pwm_freq", &PWM_struct_t::pwm_freq);

  // The register indexes and masks are read-only here: GPIO_Switch stores through them
  // without a check, so only GPIO_SetStruct may derive them.
  py::class_<GPIO_struct_t>(m, "GPIO_struct_t",
                            "Pin descriptor: filled by GPIO_SetStruct, programmed by "
                            "GPIO_Setup, switched by GPIO_Switch.")
      .def(py::init<>())
      .def_readwrite("description", &GPIO_struct_t::description)
      .def_readwrite("gpio", &GPIO_struct_t::gpio)
      .def_readwrite("HWPin", &GPIO_struct_t::HWPin)
      .def_readonly("idxofs_1Bit", &GPIO_struct_t::idxofs_1Bit)
      .def_readonly("idxofs_3Bit", &GPIO_struct_t::idxofs_3Bit)
      .def_readwrite("nr", &GPIO_struct_t::nr)
      .def_readonly("regget", &GPIO_struct_t::regget)
      .def_readonly("regset", &GPIO_struct_t::regset)
      .def_readonly("regclr", &GPIO_struct_t::regclr)
      .def_readonly("mask_3Bit", &GPIO_struct_t::mask_3Bit)
      .def_readonly("mask_1Bit", &GPIO_struct_t::mask_1Bit)
      .def_readwrite("rev_polarity", &GPIO_struct_t::rev_polarity)
      .def_readwrite("initok", &GPIO_struct_t::initok)
      .def_readwrite("pwm_stop", &GPIO_struct_t::pwm_stop)
      .def_readwrite("State", &GPIO_struct_t::State)
      .def_readwrite("Port_Dir", &GPIO_struct_t::Port_Dir)
      .def_readwrite("PWM", &GPIO_struct_t::PWM)
      .def_readwrite("portflags", &GPIO_struct_t::portflags);
}

void bind_registers(py::module_& m) {
  // The register reads and writes below use the pages this call maps. The valid_*_regidx functions
  // let Python check whether a given area is mapped before touching it.
  m.def("rpi_mmap_init", &rpi_mmap_init,
        "Maps the three register pages: 0 success, -1 not mapped, -2 a mapping failed.");
  m.def("rpi_mmap_close", &rpi_mmap_close, "Unmaps the register pages and closes /dev/mem.");
  m.def("valid_gpio_regidx", &valid_gpio_regidx, py::arg("idx"),
        "True when the GPIO area is mapped and idx is at most 41.");
  m.def("valid_pwm_regidx", &valid_pwm_regidx, py::arg("idx"),
        "True when the PWM area is mapped and idx is at most 9.");
  m.def("valid_clk_regidx", &valid_clk_regidx, py::arg("idx"),
        "True when the clock area is mapped and idx is at most 41.");
  m.def("gpio_reg_read", &gpio_reg_read, py::arg("idx"), "The GPIO word idx, 0 when refused.");
  // With both flags left at their false defaults, gpio_reg_write(idx, value) stores value
  // outright. and_mask only chooses AND over OR for a read-modify-write, which needs modify set to
  // true.
  m.def("gpio_reg_write", &gpio_reg_write, py::arg("idx"), py::arg("value"),
        py::arg("and_mask") = false, py::arg("modify") = false,
        "Stores value, or value AND / OR the current word when modify is true.");
  m.def("pwm_reg_read", &pwm_reg_read, py::arg("idx"), "The PWM word idx, 0 when refused.");
  m.def("pwm_reg_write", &pwm_reg_write, py::arg("idx"), py::arg("value"),
        "Stores value into the PWM word idx; always 0.");
  m.def("clk_reg_read", &clk_reg_read, py::arg("idx"),
        "The clock-manager word idx, 0 when refused.");
  m.def("clk_reg_write", &clk_reg_write, py::arg("idx"), py::arg("value"),
        "Stores value into the clock-manager word idx; always 0.");
  // gpio_reg_locate returns offset and mask through references. The lambda zero-starts both and
  // returns them as a tuple; the gpio first goes through checked_gpio with this call's name.
  m.def(
      "gpio_reg_locate",
      [](uint32_t family, int32_t gpio) {
        uint32_t offset = 0, mask = 0;
        gpio_reg_locate(family, checked_gpio("gpio_reg_locate", gpio), offset, mask);
        return py::make_tuple(offset, mask);
      },
      py::arg("family"), py::arg("gpio"),
      "(offset, mask) of gpio in a register family: 0 the 3-bit layout, other the 1-bit one.");
  // Same shape as gpio_reg_locate, but it yields a register index counted from first_index instead
  // of an offset.
  m.def(
      "gpio_reg_index",
      [](uint32_t first_index, int32_t gpio) {
        uint32_t index = 0, mask = 0;
        gpio_reg_index(first_index, checked_gpio("gpio_reg_index", gpio), index, mask);
        return py::make_tuple(index, mask);
      },
      py::arg("first_index"), py::arg("gpio"),
      "(index, mask) of gpio in the family starting at first_index.");
  m.def(
      "gpio_fsel_mask",
      [](int32_t gpio, uint32_t code) {
        // The single result is returned directly; only the gpio needs the checked_gpio step.
        return gpio_fsel_mask(checked_gpio("gpio_fsel_mask", gpio), code);
      },
      py::arg("gpio"), py::arg("code"),
      "The function-select field of gpio holding code; code 0 gives the full field.");
}

void bind_tables(py::module_& m) {
  // Out-of-range lookups return the sentinel numbers in the docstrings rather than raising, so
  // Python callers must compare against -100 and -99 themselves.
  m.def("hdrpin_to_gpio_rev", &hdrpin_to_gpio_rev, py::arg("hdrpin"), py::arg("revision"),
        "GPIO behind a header pin of a connector revision; -100 when out of range.");
  m.def("hdrpin_to_gpio", &hdrpin_to_gpio, py::arg("hdrpin"),
        "GPIO behind a header pin of this board.");
  m.def("gpio_to_hdrpin_rev", &gpio_to_hdrpin_rev, py::arg("gpio"), py::arg("revision"),
        "The lowest header pin carrying gpio; -99 when none.");
  m.def("gpio_to_hdrpin", &gpio_to_hdrpin, py::arg("gpio"),
        "The lowest header pin of this board carrying gpio.");
  // default_text defaults to an empty string, so a two-argument call is valid.
  m.def("gpio_alt_name", &gpio_alt_name, py::arg("gpio"), py::arg("alt"),
        py::arg("default_text") = "", "Name of alternate function alt of gpio.");
  m.def("gpio_fsel_to_alt", &gpio_fsel_to_alt, py::arg("code"),
        "ALT number of a function-select code.");
  m.def("gpio_mode_text", &gpio_mode_text, py::arg("gpio"), py::arg("code"),
        py::arg("with_name") = false, "\"IN \", \"OUT\" or \"An \" for a function-select code.");
}

void bind_pins(py::module_& m) {
  // def_pin takes the docstring before the argument names, the reverse of m.def's usual order.
  def_pin(m, "gpio_set_INPUT", &gpio_set_INPUT, "Makes the pin an input.", py::arg("gpio"));
  def_pin(m, "gpio_set_OUTPUT", &gpio_set_OUTPUT, "Makes the pin an output.", py::arg("gpio"));
  m.def(
      "gpio_set_ALT",
      [](int32_t gpio, int32_t code) {
        // A BCM283x keeps only the code's low three bits: 9 would silently select ALT5. A
        // Pi 5's I/O chip has codes of its own above them.
        const int32_t highest = rpi_soc() == "BCM2712" ? FSEL_RP1_A8 : 7;
        // Example: on any SoC other than BCM2712 the bound is 7, so code 9 raises "takes 0 to 7"
        // instead of reaching the hardware. rpi_soc() is compared on every call, and the code
        // check happens before checked_gpio sees the gpio.
        if (code < 0 || code > highest)
          throw py::value_error("gpio_set_ALT: invalid function-select code " +
                                std::to_string(code) + ", takes 0 to " + std::to_string(highest));
        gpio_set_ALT(checked_gpio("gpio_set_ALT", gpio), code);
      },
      py::arg("gpio"), py::arg("code"),
      "Sets a function-select code 0 to 7 (code 0 selects ALT3), on a Pi 5 up to FSEL_RP1_A8.");
  def_pin(m, "gpio_set_PINMODE", &gpio_set_PINMODE,
          "Sets a pin mode: INPUT, OUTPUT, ALT5 to ALT3, or PWMHW on a pin that has PWM.",
          py::arg("gpio"), py::arg("mode"));
  m.def(
      "gpio_set_regbit",
      [](uint32_t first_index, int32_t gpio, bool set, bool modify) {
        // first_index, gpio, set and modify have no defaults, so every call must give all four.
        gpio_set_regbit(first_index, checked_gpio("gpio_set_regbit", gpio), set, modify);
      },
      py::arg("first_index"), py::arg("gpio"), py::arg("set"), py::arg("modify"),
      "Stores the pin's bit (or its complement) into the family word at first_index.");
  def_pin(m, "gpio_set_PULLUPORDOWN", &gpio_set_PULLUPORDOWN,
          "Programs the pull resistor: off (enable false), up or down.", py::arg("gpio"),
          py::arg("enable"), py::arg("up"));
  def_pin(m, "gpio_set_PULLUP", &gpio_set_PULLUP, "Switches the pull-up on or the pull off.",
          py::arg("gpio"), py::arg("enable"));
  def_pin(m, "gpio_set_PULLDOWN", &gpio_set_PULLDOWN, "Switches the pull-down on or the pull off.",
          py::arg("gpio"), py::arg("enable"));
  def_pin(m, "gpio_set_edge_rising", &gpio_set_edge_rising,
          "Enables or disables rising-edge detection.", py::arg("gpio"), py::arg("enable"));
  def_pin(m, "gpio_set_edge_falling", &gpio_set_edge_falling,
          "Enables or disables falling-edge detection.", py::arg("gpio"), py::arg("enable"));
  // The header-pin calls take a connector pin number and are bound directly, without the
  // checked_gpio step the gpio lambdas use.
  m.def("hdrpin_write", &hdrpin_write, py::arg("hdrpin"), py::arg("level"),
        "Drives the GPIO behind a header pin.");
  m.def("hdrpin_read", &hdrpin_read, py::arg("hdrpin"), "Level of the GPIO behind a header pin.");
  m.def("LED_Status", &LED_Status, py::arg("level"), "Drives the board's status LED.");
}

void bind_descriptor(py::module_& m) {
  // description defaults to an empty text and flags to 0 (no flag bits set). nr and gpio must
  // always be given.
  m.def("GPIO_SetStruct", &GPIO_SetStruct, py::arg("gpio_struct"), py::arg("mode"), py::arg("nr"),
        py::arg("gpio"), py::arg("description") = "", py::arg("flags") = 0,
        "Fills a descriptor (no hardware access); initok tells whether gpio is 0 to 53.");
  m.def("GPIO_DefaultStruct", &GPIO_DefaultStruct, py::arg("gpio_struct"),
        "Fills an unusable, simulated descriptor.");
  // GPIO_Switch takes the descriptor that GPIO_SetStruct filled, per this class's docstring.
  m.def("GPIO_Switch", &GPIO_Switch, py::arg("gpio_struct"), py::arg("on"),
        "Switches the pin on or off (reverse polarity applied) when the state changes.");
}

}  // namespace

void bind_gpio(py::module_& m) {
  // bind_records must stay first so later definitions see the registered enum and struct types.
  bind_records(m);
  bind_registers(m);
  bind_tables(m);
  bind_pins(m);
  bind_descriptor(m);
}

}  // namespace pinwork::python
