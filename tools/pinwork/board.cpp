// Printouts about the board: identity, register areas, connector.
#include <iostream>
#include <pinwork/pinwork.hpp>

#include "cli.hpp"
#include "command.hpp"
#include "hardware.hpp"

namespace pinwork::cli {

namespace {

std::string known(const std::string& text) { return text.empty() ? "unknown" : text; }

std::string memory_text(uint32_t mb) {
  if (mb == 0) return "unknown";
  return mb < 1024 ? std::to_string(mb) + " MB" : std::to_string(mb / 1024) + " GB";
}

// What the identification found, before the library's own printout.
void show_board() {
  std::cout << "Board    : " << known(rpi_model()) << "\n"
            << "Processor: " << known(rpi_soc()) << "\n"
            << "Memory   : " << memory_text(rpi_memory_mb()) << "\n"
            << "Base     : 0x" << Num2Hex(static_cast<uint64_t>(peripheral_base_page()) * 4096, 8)
            << "\n";
}

}  // namespace

void add_board_commands(CLI::App& app, Command& command) {
  auto* info = app.add_subcommand("info",
                                  "Board model, processor, memory and peripheral base, identity, "
                                  "the three register areas and the connector listing");
  on_run(info, command, [] {
    if (!registers_mapped()) return kFailed;
    show_board();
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
