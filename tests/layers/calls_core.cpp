// A simulated-board source that calls up into core, which the board's layer may not.
#include <pinwork/pinwork.hpp>

namespace pinwork::sim {

void identify_board_from_below() { Get_CPU_INFO_Init(); }

}  // namespace pinwork::sim
