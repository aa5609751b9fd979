#pragma once

#include <pybind11/pybind11.h>

#include <pinwork/pinwork.hpp>

namespace pinwork::python {

namespace py = pybind11;

// Interrupt routines written in Python. The library calls a plain function with the GPIO
// number, so each installed record is kept here with its callable under that number, and
// the library gets a trampoline that finds and calls it. The table also holds the record
// itself: its service thread uses it until the release has finished.
// Everything here runs with the interpreter lock held.

/// gpio_set_int_with a Python callable (None: the library's dummy routine).
int32_t install_interrupt(const py::object& record, int32_t gpio, const py::object& routine,
                          const int_options_t& options);
/// gpio_int_release, waiting without the interpreter lock.
int32_t release_interrupt(const py::object& record);
/// Releases every record installed from Python and waits until their threads have ended.
void release_all_interrupts();

}  // namespace pinwork::python
