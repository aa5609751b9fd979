#include "platform/sim/board.hpp"
#include "platform/sim/sysfs_gpio.hpp"

namespace pinwork::sim {

void install_gpio_models(Board& board);

// Every area that models hardware adds its installer here.
void install_models(Board& board) {
  install_gpio_models(board);
  // After the GPIO block, which the sysfs tree listens to.
  install_sysfs_gpio(board);
}

}  // namespace pinwork::sim
