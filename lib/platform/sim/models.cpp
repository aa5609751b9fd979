#include "platform/sim/board.hpp"

namespace pinwork::sim {

void install_gpio_models(Board& board);

// Every area that models hardware adds its installer here.
void install_models(Board& board) { install_gpio_models(board); }

}  // namespace pinwork::sim
