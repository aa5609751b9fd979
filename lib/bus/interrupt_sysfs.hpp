#pragma once

// The sysfs GPIO files of one pin. Current kernels number the SoC's pins from the base
// of its gpiochip (512 or a dynamic number) instead of 0, so the file names and the
// numbers written to export/unexport use that offset; messages keep the GPIO number.

#include <cstdint>
#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::bus {

// The SoC's gpiochip base, 0 when no chip names the BCM2835 pin controller.
int32_t sysfs_gpio_base();
// "/sys/class/gpio/gpio" and the pin's sysfs number.
std::string sysfs_pin_dir(int32_t gpio, int32_t base);
// Exports the record's pin, sets it up for the edge text ("rising", "falling", "both")
// and opens its value file into the record's fd: 0 when open, -1 otherwise.
int32_t open_sysfs_value(isr_t& isr, t_port_dir direction, const std::string& edge);

}  // namespace pinwork::bus
