#include "core/start.hpp"

namespace pinwork::core {

void reset_area_state() {}

void compute_request_codes() {}

int map_register_areas() { return 0; }

void start_devices() {}

void write_interrupt_script() {}

void stop_library_threads() {}

void close_buses() {}

void unmap_register_areas() {}

}  // namespace pinwork::core
