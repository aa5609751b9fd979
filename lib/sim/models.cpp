#include "sim/board.hpp"
#include "sim/gpio_cdev.hpp"
#include "sim/i2c_device.hpp"
#include "sim/rtc_node.hpp"
#include "sim/spi_device.hpp"
#include "sim/sysfs_gpio.hpp"
#include "sim/usb_nodes.hpp"

namespace pinwork::sim {

void install_gpio_models(Board& board);

// Every area that models hardware adds its installer here.
void install_models(Board& board) {
  install_gpio_models(board);
  install_i2c_models(board);
  install_spi_models(board);
  install_rtc_models(board);
  install_usb_models(board);
  // After the GPIO block, which the character devices and the sysfs tree listen to.
  install_gpio_cdev(board);
  install_sysfs_gpio(board);
}

}  // namespace pinwork::sim
