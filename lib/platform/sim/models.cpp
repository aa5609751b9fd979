#include "platform/sim/board.hpp"

namespace pinwork::sim {

// Every area that models hardware adds its installer here.
void install_models(Board&) {}

}  // namespace pinwork::sim
