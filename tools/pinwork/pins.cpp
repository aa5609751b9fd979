// Single pins, by GPIO number or by header pin.
#include <memory>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "gpio_list.hpp"
#include "hardware.hpp"
#include "pin_actions.hpp"

namespace pinwork::cli {

namespace {

constexpr const char* kActionsHelp =
    "Actions, run left to right: in, out, high, low, read (prints H or L), "
    "pull up|down|off, alt N (0-5); none means read";

// Shared by `pin`, which uses gpios, and `header`, which uses pin. words holds the raw ACTIONS
// text, and actions holds its parsed form.
struct PinArgs {
  int32_t pin = 0;
  std::vector<int32_t> gpios;
  std::vector<std::string> words;
  std::vector<PinAction> actions;
};

// This runs as the parse-complete callback, so bad action words become a CLI validation error
// while parsing. That happens before registers are checked or any pin is touched.
void check_actions(PinArgs& args) {
  std::string error = parse_pin_actions(args.words, args.actions);
  if (!error.empty()) throw CLI::ValidationError("ACTIONS", error);
}

}  // namespace

void add_pin_commands(CLI::App& app, Command& command) {
  auto gpio_args = std::make_shared<PinArgs>();
  auto* pin = app.add_subcommand(
      "pin",
      "Set up, drive and read GPIOs; with several, each runs all the actions in turn and "
      "read prints the GPIO before its level (17: H)");
  add_gpio_list_word(pin, "PINS", gpio_args->gpios, kGpioListHelp)->required();
  pin->add_option("ACTIONS", gpio_args->words, kActionsHelp);
  pin->parse_complete_callback([gpio_args] { check_actions(*gpio_args); });
  on_run(pin, command, [gpio_args] {
    if (!registers_mapped()) return kFailed;
    // With several GPIOs, each read is prefixed with its label, as in "17: H". A single GPIO
    // prints just H or L.
    const bool several = gpio_args->gpios.size() > 1;
    for (int32_t gpio : gpio_args->gpios)
      run_pin_actions(gpio, gpio_args->actions, several ? std::to_string(gpio) + ": " : "");
    return kOk;
  });

  auto header_args = std::make_shared<PinArgs>();
  auto* header = app.add_subcommand("header", "The same for a connector pin (1-40)");
  add_number(header, "PIN", header_args->pin, "Header pin number", 1, 40)->required();
  header->add_option("ACTIONS", header_args->words, kActionsHelp);
  header->parse_complete_callback([header_args] { check_actions(*header_args); });
  on_run(header, command, [header_args] {
    // header_gpio answers negative for a header pin with no GPIO behind it. Either that or
    // unmapped registers ends the command before any action runs.
    int32_t gpio = header_gpio("header", header_args->pin);
    if (gpio < 0 || !registers_mapped()) return kFailed;
    run_pin_actions(gpio, header_args->actions);
    return kOk;
  });
}

}  // namespace pinwork::cli
