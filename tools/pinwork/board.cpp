// Printouts about the board: identity, register areas, connector.
#include "cli.hpp"
#include "command.hpp"
#include "hardware.hpp"
#include <pinwork/pinwork.hpp>

namespace pinwork::cli {

void add_board_commands(CLI::App& app, Command& command) {
  auto* info = app.add_subcommand(
      "info", "Board identity, the three register areas and the connector listing");
  on_run(info, command, [] {
    if (!registers_mapped()) return kFailed;
    rpi_show_all();
    return kOk;
  });

  auto* readall = app.add_subcommand(
      "readall", "Connector listing: every header pin's signal, direction and level");
  on_run(readall, command, [] {
    if (!registers_mapped()) return kFailed;
    hdrpin_show();
    return kOk;
  });

  auto* regs = app.add_subcommand("regs", "Dumps of the GPIO, PWM and PWM clock registers");
  on_run(regs, command, [] {
    if (!registers_mapped()) return kFailed;
    GPIO_show_regs();
    pwm_show_regs();
    clk_show_regs();
    return kOk;
  });
}

}  // namespace pinwork::cli
