#include "core/start.hpp"
#include "bus/interrupt_service.hpp"
#include "gpio/areas.hpp"
#include "gpio/pwm_threads.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::core {

void reset_area_state() { gpio::reset_area_state(); }

void compute_request_codes() {}

int map_register_areas() { return rpi_mmap_init(); }

void start_devices() {}

void write_interrupt_script() { gpio_create_int_script("/tmp/gpio_int_setup.sh"); }

void stop_library_threads() {
  gpio::stop_pwm_threads();
  bus::stop_interrupt_threads();
}

void close_buses() {}

void unmap_register_areas() { rpi_mmap_close(); }

}  // namespace pinwork::core
