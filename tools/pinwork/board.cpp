// Printouts about the board.
#include "cli.hpp"
#include "command.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::cli {

void add_board_commands(CLI::App& app, Command& command) {
  auto* info = app.add_subcommand("info", "Board identity: SoC, revision, processor, clock");
  on_run(info, command, [] {
    rpi_show_info();
    return kOk;
  });
}

}  // namespace pinwork::cli
