#include "core/start.hpp"

#include <cstdlib>
#include <pinwork/pinwork.hpp>

#include "core/board_soc.hpp"
#include "platform/os.hpp"

namespace pinwork {

namespace detail {
const int start_anchor = 0;
}  // namespace detail

namespace core {

void start_steps() {
  set_log_threshold(Log_WARNING);
  tz_init();
  reset_area_state();
  Get_CPU_INFO_Init();
  choose_pin_chip();
  if (!board_supported()) {
    LOG_Line(Log_ERROR, unsupported_board_line());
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

}  // namespace core

namespace {

// on_exit hands over the value given to exit(n) or returned from main; the process
// ends with its low byte, so exit(256) is a clean exit and exit(-1) ends with 255.
void pinwork_exit(int status, void*) { core::exit_steps(status & 0xFF); }

// Runs before main. Only never-destroyed state is used from here on, because static
// destructors and exit handlers interleave at process end.
[[gnu::constructor, gnu::used]] void gpio_start() {
  on_exit(pinwork_exit, nullptr);
  os::choose_board_from_environment();
  core::start_steps();
}

}  // namespace

}  // namespace pinwork
