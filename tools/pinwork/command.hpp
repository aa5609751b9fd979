#pragma once

// How subcommand groups plug into the tool: each adds its subcommands to the app and,
// when one of them is chosen, leaves the work to do in the Command.

#include <CLI/CLI.hpp>
#include <functional>

namespace pinwork::cli {

struct Command {
  std::function<int()> action;  // returns an ExitStatus
  bool needs_board = true;      // refused on a machine the library does not support
};

// Makes `sub` run `action` when it is chosen.
void on_run(CLI::App* sub, Command& command, std::function<int()> action, bool needs_board = true);

void add_board_commands(CLI::App& app, Command& command);
void add_pin_commands(CLI::App& app, Command& command);
void add_pin_state_commands(CLI::App& app, Command& command);
void add_pwm_commands(CLI::App& app, Command& command);
void add_bus_commands(CLI::App& app, Command& command);
void add_spi_commands(CLI::App& app, Command& command);
void add_serial_commands(CLI::App& app, Command& command);
void add_irq_commands(CLI::App& app, Command& command);
void add_lines_commands(CLI::App& app, Command& command);
void add_piface_commands(CLI::App& app, Command& command);
void add_transmitter_commands(CLI::App& app, Command& command);
void add_encoder_commands(CLI::App& app, Command& command);
void add_pid_commands(CLI::App& app, Command& command);
void add_selftest_commands(CLI::App& app, Command& command);

}  // namespace pinwork::cli
