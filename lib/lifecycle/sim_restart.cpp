#include <cstdlib>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "lifecycle/start.hpp"
#include "sim/board.hpp"

// Switching boards is a library restart: the exit of the old board, the start on the new.
namespace pinwork::sim {

namespace {

void switch_board(std::unique_ptr<Board> board) {
  lifecycle::exit_steps(0);
  activate(std::move(board));
  lifecycle::start_steps();
}

// A board that answers nothing: no cpuinfo, no device, so the library finds an
// unsupported machine instead of falling through to the host's hardware.
std::unique_ptr<Board> dead_board() {
  BoardFiles none;
  none.cpuinfo_readable = false;
  return std::make_unique<Board>(none);
}

std::unique_ptr<Board> board_by_name(const std::string& name) {
  BoardFiles files;
  if (board_files(name, files)) return std::make_unique<Board>(files);
  LOG_Line(Log_ERROR, "pinwork: unknown simulated board PINWORK_SIM=" + name);
  return dead_board();
}

}  // namespace

bool restart(const std::string& name) {
  BoardFiles files;
  bool known = board_files(name, files);
  switch_board(board_by_name(name));
  return known;
}

void restart(const BoardFiles& files) { switch_board(std::make_unique<Board>(files)); }

void restart_host() { switch_board(nullptr); }

void choose_from_environment() {
  const char* name = std::getenv("PINWORK_SIM");
  if (name && *name) activate(board_by_name(name));
}

}  // namespace pinwork::sim
