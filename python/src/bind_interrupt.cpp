/*
 * Exposes edge interrupts to Python: the isr_t record, the edge, bias, interface and thread-output
 * enums, and the calls that install, enable, disable, inspect and release an interrupt. Both
 * install entry points build an int_options_t and share install_interrupt from callback_table.hpp,
 * which receives the record and routine as plain Python objects. gpio_int_release is bound to
 * release_interrupt, so the Python name does not map onto the C function of that name.
 */
#include "bindings.hpp"
#include "callback_table.hpp"

namespace pinwork::python {

void bind_interrupt(py::module_& m) {
  // Every field except ThPrio is exposed read-only. Python code can watch the counters, timings
  // and last-edge fields, but the only field it can change is ThPrio.
  py::class_<isr_t>(m, "isr_t",
                    "One installed edge interrupt; its service thread uses it until "
                    "gpio_int_release returns.")
      .def(py::init<>())
      .def_readonly("gpio", &isr_t::gpio)
      .def_readonly("fd", &isr_t::fd)
      .def_readonly("rising_edge", &isr_t::rising_edge)
      .def_readonly("int_enable", &isr_t::int_enable)
      .def_readonly("int_cnt", &isr_t::int_cnt)
      .def_readonly("int_cnt_raw", &isr_t::int_cnt_raw)
      .def_readonly("rslt", &isr_t::rslt)
      .def_readonly("busy_cnt", &isr_t::busy_cnt)
      .def_readonly("enter_isr_time", &isr_t::enter_isr_time)
      .def_readonly("last_isr_servicetime", &isr_t::last_isr_servicetime)
      .def_readwrite("ThPrio", &isr_t::ThPrio)
      .def_readonly("edge_timestamp_ns", &isr_t::edge_timestamp_ns)
      .def_readonly("edge_seqno", &isr_t::edge_seqno)
      .def_readonly("edge_rising", &isr_t::edge_rising)
      .def_readonly("int_cnt_lost", &isr_t::int_cnt_lost)
      .def_property_readonly(
          "int_path",
          [](const isr_t& isr) {
            // The record stores its path as a plain number. The property casts it to t_int_path
            // and returns gpio_int_path_name's text, so Python sees a name instead of an ordinal.
            return gpio_int_path_name(static_cast<t_int_path>(isr.int_path));
          },
          "The kernel interface serving the record: 'chardev', 'sysfs' or 'none'.");

  // export_values puts INT_EDGE_RISING and the other values at module level; gpio_set_int_with
  // uses them as its defaults.
  py::enum_<t_int_edge>(m, "t_int_edge", "Which edges of a pin raise its interrupt.")
      .value("INT_EDGE_RISING", INT_EDGE_RISING)
      .value("INT_EDGE_FALLING", INT_EDGE_FALLING)
      .value("INT_EDGE_BOTH", INT_EDGE_BOTH)
      .export_values();
  py::enum_<t_int_bias>(m, "t_int_bias", "The pull resistor an interrupt install asks for.")
      .value("INT_BIAS_AS_IS", INT_BIAS_AS_IS)
      .value("INT_BIAS_DISABLED", INT_BIAS_DISABLED)
      .value("INT_BIAS_PULL_UP", INT_BIAS_PULL_UP)
      .value("INT_BIAS_PULL_DOWN", INT_BIAS_PULL_DOWN)
      .export_values();
  py::enum_<t_int_via>(m, "t_int_via", "Which kernel interfaces an interrupt install may use.")
      .value("INT_VIA_ANY", INT_VIA_ANY)
      .value("INT_VIA_CHARDEV", INT_VIA_CHARDEV)
      .value("INT_VIA_SYSFS", INT_VIA_SYSFS)
      .export_values();
  py::enum_<t_thread_output>(m, "t_thread_output", "Where the library threads' plain lines go.")
      .value("THREAD_OUTPUT_STDOUT", THREAD_OUTPUT_STDOUT)
      .value("THREAD_OUTPUT_LOG", THREAD_OUTPUT_LOG)
      .value("THREAD_OUTPUT_DROP", THREAD_OUTPUT_DROP)
      .export_values();

  m.def(
      "gpio_set_int",
      [](const py::object& record, int32_t gpio, const py::object& routine, bool rising_edge,
         t_port_dir direction) {
        // options starts default-constructed, and only edge and direction are set here, so bias,
        // debounce_us and via keep int_options_t's own defaults. For example, rising_edge=False
        // gives INT_EDGE_FALLING. Both edges at once are only available through gpio_set_int_with.
        int_options_t options;
        options.edge = rising_edge ? INT_EDGE_RISING : INT_EDGE_FALLING;
        options.direction = direction;
        // The record is passed on as a py::object rather than an isr_t reference, leaving its
        // handling to install_interrupt.
        return install_interrupt(record, gpio, routine, options);
      },
      py::arg("isr"), py::arg("gpio"), py::arg("routine") = py::none(),
      py::arg("rising_edge") = true, py::arg("direction") = INPUT,
      "Installs routine(gpio) (None: the dummy) on the pin's rising or falling edge and "
      "starts its service thread, not yet enabled: 0 done, -1 failed. An exception in the "
      "routine is logged with its traceback and the thread goes on.");
  m.def(
      "gpio_set_int_with",
      [](const py::object& record, int32_t gpio, const py::object& routine, t_int_edge edge,
         t_int_bias bias, uint32_t debounce_us, t_port_dir direction, t_int_via via) {
        // This is aggregate initialisation, so the order edge, bias, debounce_us, direction, via
        // must match int_options_t's member order; reordering the struct would silently move
        // values into other fields. Everything after routine is keyword-only.
        return install_interrupt(record, gpio, routine,
                                 int_options_t{edge, bias, debounce_us, direction, via});
      },
      py::arg("isr"), py::arg("gpio"), py::arg("routine") = py::none(), py::kw_only(),
      py::arg("edge") = INT_EDGE_RISING, py::arg("bias") = INT_BIAS_AS_IS,
      py::arg("debounce_us") = 0, py::arg("direction") = INPUT, py::arg("via") = INT_VIA_ANY,
      "gpio_set_int with the edge(s), the pull, the kernel's debounce period and the "
      "interfaces it may use: 0 done, -1 failed.");
  m.def(
      "gpio_int_last_edge",
      [](const isr_t& isr) {
        // The three edge fields come back as one tuple in the order timestamp, sequence number,
        // rising.
        const int_edge_t edge = gpio_int_last_edge(isr);
        return py::make_tuple(edge.timestamp_ns, edge.seqno, edge.rising);
      },
      py::arg("isr"),
      "The record's last edge: (timestamp in ns on the monotonic clock, sequence number, "
      "rising).");
  // level defaults to LOG_DEBUG, so set_thread_output(THREAD_OUTPUT_LOG) logs at debug level.
  m.def("set_thread_output", &set_thread_output, py::arg("where"), py::arg("level") = LOG_DEBUG,
        "Sends the interrupt service's and the software PWM threads' plain lines to standard "
        "output, the log at level, or nowhere.");
  m.def("gpio_int_enable", &gpio_int_enable, py::arg("isr"),
        "Lets the service thread call the routine on each edge.");
  m.def("gpio_int_disable", &gpio_int_disable, py::arg("isr"),
        "Edges are only counted from now on.");
  // The Python name gpio_int_release is bound to release_interrupt, not to the C function of the
  // same name.
  m.def("gpio_int_release", &release_interrupt, py::arg("isr"),
        "Stops and joins the service thread, clears the edge detection, closes and "
        "unexports the pin.");
  m.def("gpio_int_active", &gpio_int_active, py::arg("isr"),
        "True while the record's value file is open.");
  m.def("gpio_sysfs_write", &gpio_sysfs_write, py::arg("path"), py::arg("data"), nogil(),
        "Writes data to a sysfs file opened write-only: 0 done, negative on failure.");
  m.def("gpio_create_int_script", &gpio_create_int_script, py::arg("path"),
        "Writes the shell script that sets up or removes a pin's sysfs interrupt by hand.");
  m.def("pinwork_Dummy_INT", &pinwork_Dummy_INT, py::arg("gpio"),
        "The default routine: writes a line naming the GPIO and returns -1.");
  // The loop runs for about 30 seconds, and gpio_int_test below runs it too; both are bound with
  // nogil() like the other blocking calls.
  m.def("gpio_int_test_loop", &gpio_int_test_loop, py::arg("gpio"), nogil(),
        "Watches gpio's rising edge for 30 seconds, one status line a second.");
  m.def("gpio_int_test", &gpio_int_test, nogil(), "gpio_int_test_loop on GPIO 22.");
}

}  // namespace pinwork::python
