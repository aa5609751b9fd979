#include <pinwork/pinwork.hpp>

#include "base/library_thread.hpp"
#include "bus/interrupt_service.hpp"
#include "bus/spi_tables.hpp"
#include "devices/device_state.hpp"
#include "gpio/areas.hpp"
#include "gpio/pin_chip.hpp"
#include "lifecycle/start.hpp"

namespace pinwork::lifecycle {

void reset_area_state() {
  gpio::reset_area_state();
  // Handles a user opened on an unsupported board were never closed by the exit.
  i2c_close();
  i2c_init();
  spi_bus_close_all();
  bus::spi_reset_tables();
  devices::reset_encoder_state();
  devices::reset_ook_state();
  devices::reset_morse_state();
}

void compute_request_codes() { spi_ioc_codes_init(); }

void choose_pin_chip() { gpio::select_pin_chip(); }

int map_register_areas() { return rpi_mmap_init(); }

void start_devices() {
  ENC_TableInit();
  i2c_init();
  spi_dev_init_all();
  spi_bus_init_all();
  // The transmitter pin is only named here; it is configured when first used.
  devices::assign_ook_pin(rpi_status_led());
  MORSE_Speed(-1);
}

void write_interrupt_script() { gpio_create_int_script("/tmp/gpio_int_setup.sh"); }

void stop_library_threads() {
  ENC_TerminateAll();
  bus::clear_interrupt_run_flags();
  base::stop_all_library_threads();
}

void close_buses() {
  spi_bus_close_all();
  i2c_close();
}

void unmap_register_areas() { rpi_mmap_close(); }

}  // namespace pinwork::lifecycle
