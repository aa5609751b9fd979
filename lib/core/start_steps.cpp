#include "core/start.hpp"

#include "bus/interrupt_service.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::core {

void reset_area_state() {}

void compute_request_codes() {}

int map_register_areas() { return 0; }

void start_devices() {}

void write_interrupt_script() { gpio_create_int_script("/tmp/gpio_int_setup.sh"); }

void stop_library_threads() { bus::stop_interrupt_threads(); }

void close_buses() {}

void unmap_register_areas() {}

}  // namespace pinwork::core
