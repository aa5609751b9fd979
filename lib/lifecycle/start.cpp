#include "lifecycle/start.hpp"

#include <cstdlib>
#include <pinwork/pinwork.hpp>

#include "base/log_threshold.hpp"
#include "core/board_soc.hpp"
#include "sim/board.hpp"

namespace pinwork {

namespace detail {
const int start_anchor = 0;
}  // namespace detail

namespace lifecycle {

void start_steps() {
  base::set_log_threshold(Log_WARNING);
  tz_init();
  reset_area_state();
  Get_CPU_INFO_Init();
  choose_pin_chip();
  if (!board_supported()) {
    LOG_Line(Log_ERROR, core::unsupported_board_line());
    return;
  }
  compute_request_codes();
  if (map_register_areas() != 0)
    LOG_Line(Log_ERROR, "gpio_start: can not be initialize Map Areas");
  else
    start_devices();
  write_interrupt_script();
}

void exit_steps(int status) {
  if (status != 0) LOG_Line(Log_ERROR, "pinwork_exit: Exitcode: " + Num2Str(status, 3));
  if (!board_supported()) return;
  stop_library_threads();
  close_buses();
  unmap_register_areas();
}

}  // namespace lifecycle

namespace {

// on_exit hands over the value given to exit(n) or returned from main; the process
// ends with its low byte, so exit(256) is a clean exit and exit(-1) ends with 255.
void pinwork_exit(int status, void*) { lifecycle::exit_steps(status & 0xFF); }

// Runs before main. Only never-destroyed state is used from here on, because static
// destructors and exit handlers interleave at process end.
[[gnu::constructor, gnu::used]] void gpio_start() {
  on_exit(pinwork_exit, nullptr);
  sim::choose_from_environment();
  lifecycle::start_steps();
}

}  // namespace

}  // namespace pinwork
