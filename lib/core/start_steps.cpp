/*
 * Forwards each area step that start and exit run to the area that owns it. Start resets all
 * state, computes request codes, maps registers and then starts devices. Exit stops threads before
 * closing buses and unmapping, so no thread touches a closed bus or unmapped area.
 */
#include "bus/spi_tables.hpp"
#include "core/start.hpp"
#include "devices/device_state.hpp"
#include "gpio/areas.hpp"
#include "gpio/pwm_threads.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::core {

void reset_area_state() {
  gpio::reset_area_state();
  // i2c_init also runs again in start_devices (10.2), after mapping.
  i2c_init();
  bus::spi_reset_tables();
  devices::reset_encoder_state();
  devices::reset_ook_state();
  devices::reset_morse_state();
}

void compute_request_codes() { spi_ioc_codes_init(); }

int map_register_areas() { return rpi_mmap_init(); }

void start_devices() {
  ENC_TableInit();                            // 10.1
  i2c_init();                                 // 10.2
  spi_dev_init_all();                         // 10.3
  spi_bus_init_all();                         // 10.4
  devices::assign_ook_pin(rpi_status_led());  // 10.5: not configured as an output here
  MORSE_Speed(-1);                            // 10.6
}

void write_interrupt_script() {}

void stop_library_threads() {
  // Encoder threads stop before PWM threads. Both stop before close_buses and unmap_register_areas
  // run.
  ENC_TerminateAll();
  gpio::stop_pwm_threads();
}

void close_buses() {
  spi_bus_close_all();
  i2c_close();
}

void unmap_register_areas() { rpi_mmap_close(); }

}  // namespace pinwork::core
