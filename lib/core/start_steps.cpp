#include "bus/spi_tables.hpp"
#include "core/start.hpp"
#include "gpio/areas.hpp"
#include "gpio/pwm_threads.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::core {

void reset_area_state() {
  gpio::reset_area_state();
  i2c_init();
  bus::spi_reset_tables();
}

void compute_request_codes() { spi_ioc_codes_init(); }

int map_register_areas() { return rpi_mmap_init(); }

void start_devices() {
  i2c_init();
  spi_dev_init_all();
  spi_bus_init_all();
}

void write_interrupt_script() {}

void stop_library_threads() { gpio::stop_pwm_threads(); }

void close_buses() {
  spi_bus_close_all();
  i2c_close();
}

void unmap_register_areas() { rpi_mmap_close(); }

}  // namespace pinwork::core
