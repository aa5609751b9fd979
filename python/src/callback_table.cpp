#include "callback_table.hpp"

#include <Python.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bindings.hpp"

namespace pinwork::python {
namespace {

struct Installed {
  py::object record;
  py::object routine;
};

std::map<int32_t, Installed>& installed() {
  static auto* table = new std::map<int32_t, Installed>;  // never destroyed: outlives Python
  return *table;
}

// Records released from their own routine: their thread finishes the release after the
// routine returns, so they are kept until the library lets them go.
std::vector<py::object>& releasing() {
  static auto* records = new std::vector<py::object>;
  return *records;
}

// The record whose routine this thread is running, if it is a service thread: its release
// can only finish after the routine returns, so nobody on this thread may wait for it.
thread_local PyObject* record_in_service = nullptr;

isr_t& record_of(const py::object& record) { return record_argument<isr_t>(record, "isr"); }

void forget_finished_releases() {
  auto& records = releasing();
  std::erase_if(records, [](const py::object& r) { return !gpio_int_active(record_of(r)); });
}

bool interpreter_finishing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing();
#else
  return _Py_IsFinalizing();
#endif
}

// The traceback goes through the library log, as every other failure of a service thread.
void log_routine_failure(int32_t gpio, py::error_already_set& error) {
  StringList lines{"interrupt routine of GPIO" + std::to_string(gpio) + " raised:"};
  try {
    py::object format = py::module_::import("traceback").attr("format_exception");
    for (py::handle chunk : format(error.type(), error.value(), error.trace())) {
      std::string text = chunk.cast<std::string>();
      size_t start = 0;
      for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
      if (start < text.size()) lines.push_back(text.substr(start));
    }
  } catch (py::error_already_set& nested) {
    lines.push_back(error.what());
  }
  LOG_Lines(Log_ERROR, lines);
}

int32_t trampoline(int32_t gpio) {
  if (!Py_IsInitialized() || interpreter_finishing()) return -1;
  py::gil_scoped_acquire gil;
  auto entry = installed().find(gpio);
  if (entry == installed().end() || entry->second.routine.is_none()) return -1;
  py::object routine = entry->second.routine;
  record_in_service = entry->second.record.ptr();
  struct LeaveService {
    ~LeaveService() { record_in_service = nullptr; }
  } leave;
  try {
    py::object result = routine(gpio);
    return result.is_none() ? 0 : result.cast<int32_t>();
  } catch (py::error_already_set& error) {
    log_routine_failure(gpio, error);
  } catch (const std::exception& error) {
    LOG_Line(Log_ERROR, "interrupt routine of GPIO" + std::to_string(gpio) +
                            " returned a value that is no integer: " + error.what());
  }
  return -1;
}

}  // namespace

int32_t install_interrupt(const py::object& record, int32_t gpio, const py::object& routine,
                          const int_options_t& options) {
  forget_finished_releases();
  auto& table = installed();
  if (auto old = table.find(gpio); old != table.end()) {
    // The pin's record still serves: the library would refuse it as well.
    if (gpio_int_active(record_of(old->second.record))) return -1;
    table.erase(old);
  }
  if (!routine.is_none() && !PyCallable_Check(routine.ptr()))
    throw py::type_error("gpio_set_int: the routine must be callable or None");
  isr_t& isr = record_of(record);
  // Entered first: the service thread may call the routine as soon as it runs.
  table[gpio] = Installed{record, routine};
  int32_t result;
  {
    py::gil_scoped_release unlocked;
    result = gpio_set_int_with(isr, gpio, routine.is_none() ? nullptr : &trampoline, options);
  }
  if (result != 0) table.erase(gpio);
  return result;
}

int32_t release_interrupt(const py::object& record) {
  isr_t& isr = record_of(record);
  int32_t result;
  {
    py::gil_scoped_release unlocked;
    result = gpio_int_release(isr);
  }
  auto& table = installed();
  for (auto entry = table.begin(); entry != table.end(); ++entry) {
    if (entry->second.record.ptr() != record.ptr()) continue;
    if (gpio_int_active(isr)) releasing().push_back(entry->second.record);
    table.erase(entry);
    break;
  }
  forget_finished_releases();
  return result;
}

void release_all_interrupts() {
  std::vector<py::object> records;
  for (auto& [gpio, entry] : installed()) records.push_back(entry.record);
  for (auto& record : records) release_interrupt(record);
  const auto others_finishing = [] {
    return std::ranges::any_of(releasing(),
                               [](const py::object& r) { return r.ptr() != record_in_service; });
  };
  while (others_finishing()) {
    {
      py::gil_scoped_release unlocked;
      wait_milliseconds(1);
    }
    forget_finished_releases();
  }
}

}  // namespace pinwork::python
