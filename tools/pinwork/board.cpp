// Printouts about the board: identity, register areas, connector.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>
#include <vector>

#include "cli.hpp"
#include "command.hpp"
#include "hardware.hpp"
#include "json.hpp"

namespace pinwork::cli {

namespace {

// Empty identification texts print as "unknown".
std::string known(const std::string& text) { return text.empty() ? "unknown" : text; }

std::string memory_text(uint32_t mb) {
  // 0 means the size was not found; 512 gives "512 MB" and 4096 gives "4 GB", while 1536 gives "1
  // GB" since the division drops the remainder.
  if (mb == 0) return "unknown";
  return mb < 1024 ? std::to_string(mb) + " MB" : std::to_string(mb / 1024) + " GB";
}

// What the identification found, before the library's own printout.
void show_board() {
  // The base is a page number; it is widened to 64 bits before multiplying by the 4096-byte page,
  // so page 0x3F000 prints as 0x3F000000.
  std::cout << "Board    : " << known(rpi_model()) << "\n"
            << "Processor: " << known(rpi_soc()) << "\n"
            << "Memory   : " << memory_text(rpi_memory_mb()) << "\n"
            << "Base     : 0x" << Num2Hex(static_cast<uint64_t>(peripheral_base_page()) * 4096, 8)
            << "\n";
}

// Same formula as show_board, kept as text for the JSON object.
std::string base_text() {
  return "0x" + Num2Hex(static_cast<uint64_t>(peripheral_base_page()) * 4096, 8);
}

// The printouts pad their texts; empty ones are null: nothing was found there.
JsonObject& add_text(JsonObject& object, const std::string& key, const std::string& text) {
  // Only trailing spaces are trimmed; an empty or all-space text has no last non-space, so the key
  // becomes null.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? object.add_null(key) : object.add(key, text.substr(0, end + 1));
}

std::string board_json() {
  JsonObject board;
  add_text(board, "model", rpi_model());
  add_text(board, "processor", rpi_soc());
  // Memory is added as a number even when 0, where the text printout says unknown.
  board.add("memory_mb", int64_t{rpi_memory_mb()}).add("peripheral_base", base_text());
  add_text(board, "revision", rpi_rev());
  add_text(board, "hardware", rpi_hw());
  add_text(board, "serial", rpi_snr());
  board.add("header_pins", int64_t{rpi_hdrpins()});
  const int32_t led = rpi_status_led();
  // A negative status LED number means there is none and becomes null.
  return (led < 0 ? board.add_null("status_led") : board.add("status_led", int64_t{led})).text();
}

std::string header_json() {
  std::vector<std::string> pins;
  // Header pins are numbered from 1 up to and including rpi_hdrpins().
  for (int32_t pin = 1; pin <= rpi_hdrpins(); ++pin) {
    std::string signal, direction, level;
    hdrpin_info(pin, signal, direction, level);
    JsonObject entry;
    entry.add("pin", int64_t{pin});
    add_text(entry, "signal", signal);
    // The table marks a GPIO whose pin has another use by default with a minus sign;
    // -93 to -100 are power, ground and the like.
    const int32_t code = hdrpin_to_gpio(pin);
    // Codes -93 to -100 become null; any other code loses its sign, so -14 becomes GPIO 14.
    code >= -100 && code <= -93 ? entry.add_null("gpio")
                                : entry.add("gpio", int64_t{std::abs(code)});
    add_text(entry, "direction", direction);
    add_text(entry, "level", level);
    pins.push_back(entry.text());
  }
  // Each pin entry is already JSON text, so the array is embedded raw with add_json.
  return JsonObject().add_json("pins", json_array(pins)).text();
}

}  // namespace

void add_board_commands(CLI::App& app, Command& command) {
  auto* info = app.add_subcommand("info",
                                  "Board model, processor, memory and peripheral base, identity, "
                                  "the three register areas and the connector listing");
  // The flag lives in a shared_ptr so it outlives make_app's locals; the run lambda keeps its own
  // copy of the pointer.
  auto info_json = std::make_shared<bool>(false);
  info->add_flag("--json", *info_json,
                 "One JSON object: model, processor, memory_mb, peripheral_base, revision, "
                 "hardware, serial, header_pins, status_led (null where unknown)");
  on_run(info, command, [info_json] {
    // Without mapped registers there is nothing to print, so the command fails before any output.
    if (!registers_mapped()) return kFailed;
    if (*info_json) {
      std::cout << board_json() << '\n';
      return kOk;
    }
    show_board();
    rpi_show_all();
    return kOk;
  });

  auto* readall = app.add_subcommand(
      "readall", "Connector listing: every header pin's signal, direction and level");
  auto readall_json = std::make_shared<bool>(false);
  readall->add_flag("--json", *readall_json,
                    "One JSON object: pins, a list of {pin, signal, gpio, direction, level} "
                    "(null where a pin has none)");
  on_run(readall, command, [readall_json] {
    if (!registers_mapped()) return kFailed;
    if (*readall_json)
      std::cout << header_json() << '\n';
    else
      hdrpin_show();
    return kOk;
  });

  // Prints the GPIO registers first, then the PWM registers, then the PWM clock registers.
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
