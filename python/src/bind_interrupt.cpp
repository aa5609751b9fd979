#include "bindings.hpp"
#include "callback_table.hpp"

namespace pinwork::python {

void bind_interrupt(py::module_& m) {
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
      .def_readwrite("ThPrio", &isr_t::ThPrio);

  m.def("gpio_set_int", &install_interrupt, py::arg("isr"), py::arg("gpio"),
        py::arg("routine") = py::none(), py::arg("rising_edge") = true,
        py::arg("direction") = INPUT,
        "Installs routine(gpio) (None: the dummy) on the pin's rising or falling edge and "
        "starts its service thread, not yet enabled: 0 done, -1 failed. An exception in the "
        "routine is logged with its traceback and the thread goes on.");
  m.def("gpio_int_enable", &gpio_int_enable,
        "Lets the service thread call the routine on each edge.");
  m.def("gpio_int_disable", &gpio_int_disable, "Edges are only counted from now on.");
  m.def("gpio_int_release", &release_interrupt, py::arg("isr"),
        "Stops and joins the service thread, clears the edge detection, closes and "
        "unexports the pin.");
  m.def("gpio_int_active", &gpio_int_active, "True while the record's value file is open.");
  m.def("gpio_sysfs_write", &gpio_sysfs_write, nogil(),
        "Writes data to a sysfs file opened write-only: 0 done, negative on failure.");
  m.def("gpio_create_int_script", &gpio_create_int_script,
        "Writes the shell script that sets up or removes a pin's sysfs interrupt by hand.");
  m.def("pinwork_Dummy_INT", &pinwork_Dummy_INT,
        "The default routine: writes a line naming the GPIO and returns -1.");
  m.def("gpio_int_test_loop", &gpio_int_test_loop, nogil(),
        "Watches gpio's rising edge for 30 seconds, one status line a second.");
  m.def("gpio_int_test", &gpio_int_test, nogil(), "gpio_int_test_loop on GPIO 22.");
}

}  // namespace pinwork::python
