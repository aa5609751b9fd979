#include "bus/spi_tables.hpp"
#include "core/start.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::core {

void reset_area_state() {
  // Handles a user opened on an unsupported board were never closed by the exit.
  i2c_close();
  i2c_init();
  spi_bus_close_all();
  bus::spi_reset_tables();
}

void compute_request_codes() { spi_ioc_codes_init(); }

int map_register_areas() { return 0; }

void start_devices() {
  i2c_init();
  spi_dev_init_all();
  spi_bus_init_all();
}

void write_interrupt_script() {}

void stop_library_threads() {}

void close_buses() {
  spi_bus_close_all();
  i2c_close();
}

void unmap_register_areas() {}

}  // namespace pinwork::core
