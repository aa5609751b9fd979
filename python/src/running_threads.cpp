/*
 * Keeps track of the library threads started from Python so that one call can end them all.
 * Running software PWM descriptors are held by their Python owner until stopped, and encoder
 * handles are gathered in a set. stop_running_threads releases interrupts first, then the PWM
 * threads, then the encoders.
 */
#include "running_threads.hpp"

#include <map>
#include <set>

#include "callback_table.hpp"

namespace pinwork::python {
namespace {

std::map<GPIO_struct_t*, py::object>& running_pwm() {
  static auto* held = new std::map<GPIO_struct_t*, py::object>;  // never destroyed: outlives Python
  return *held;
}

std::set<int32_t>& started_encoders() {
  static auto* handles = new std::set<int32_t>;
  return *handles;
}

}  // namespace

void hold_pwm(const py::object& owner, GPIO_struct_t& descriptor) {
  running_pwm()[&descriptor] = owner;
}

void stop_pwm(GPIO_struct_t& descriptor) {
  {
    py::gil_scoped_release unlocked;
    pwm_Stop(descriptor);
  }
  running_pwm().erase(&descriptor);
}

void note_encoder(int32_t handle) { started_encoders().insert(handle); }

void stop_running_threads() {
  release_all_interrupts();
  while (!running_pwm().empty()) stop_pwm(*running_pwm().begin()->first);
  std::set<int32_t> handles;
  // Swapping empties the shared set before any encoder is terminated, so a second call finds
  // nothing left to end.
  handles.swap(started_encoders());
  // The lock stays released until return while each encoder thread is ended.
  py::gil_scoped_release unlocked;
  for (int32_t handle : handles) ENC_Terminate(handle);
}

}  // namespace pinwork::python
