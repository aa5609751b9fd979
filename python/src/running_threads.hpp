#pragma once

#include <pybind11/pybind11.h>

#include <pinwork/pinwork.hpp>

namespace pinwork::python {

namespace py = pybind11;

// A descriptor whose software PWM thread runs must outlive the thread; Python would free
// it when its last reference goes, so running descriptors are held here until stopped.
void hold_pwm(const py::object& owner, GPIO_struct_t& descriptor);
// Stops the descriptor's PWM thread (without the interpreter lock) and lets it go.
void stop_pwm(GPIO_struct_t& descriptor);
// Records that an encoder slot was started from Python.
void note_encoder(int32_t handle);

// Every library thread started from Python ends here; called at interpreter exit (and
// by hand), with the interpreter lock released.
void stop_running_threads();

}  // namespace pinwork::python
