#pragma once

#include <pybind11/pybind11.h>

#include <functional>

namespace pinwork::python {

namespace py = pybind11;

// Runs print with the process's standard output diverted, then writes what it printed
// to sys.stdout: the library prints through the C stream, which Python's redirections
// and pytest's capsys never see. Needs the interpreter lock.
void print_to_python_stdout(const std::function<void()>& print);

}  // namespace pinwork::python
