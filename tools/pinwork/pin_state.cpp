// What each GPIO is doing now (get) and what it could do (funcs).
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "cli.hpp"
#include "command.hpp"
#include "gpio_list.hpp"
#include "hardware.hpp"
#include "json.hpp"

namespace pinwork::cli {

namespace {

constexpr const char* kGetHelp =
    "One line per GPIO (all of them without PINS), in fixed columns: the GPIO, its function "
    "(input, output, alt0-alt5; on the Pi 5 boards a0-a8 or none) with the function's name "
    "after it, pull=up|down|off, level=hi|lo, header=PIN or header=none. Where the pull "
    "cannot be read back (BCM2835/6/7) it is the one pinwork last set, marked *, or unknown";
constexpr const char* kPullFootnote =
    "* last set by pinwork; BCM2835/6/7 pulls cannot be read back";

struct StateArgs {
  std::vector<int32_t> gpios;
  bool json = false;
};

// The BCM2712 names its functions a0 to a8 instead of alt0 to alt5. state_of and run_funcs both
// choose their labels and the number of alternates from this test.
bool pins_on_rp1() { return rpi_soc() == "BCM2712"; }

// One row of `get`, built by state_of and then printed either as fixed columns (state_line) or as
// a JSON object (state_json). A header of -1 means the GPIO is not on the connector.
struct PinState {
  int32_t gpio;
  std::string function;  // input, output, altN / aN, none
  std::string name;      // the alternate function's name, "" for none
  std::string pull;      // up, down, off, unknown
  bool pull_read_back;
  bool level;
  int32_t header;  // -1: none
};

// The function comes from the three-character text that gpio_mode_text gives for the FSEL code.
// "IN ", "OUT" and "-- " are matched exactly, trailing space included. Any other text is taken as
// an alternate function, whose number gpio_fsel_to_alt works out from the same code.
PinState state_of(int32_t gpio) {
  const uint8_t code = gpio_get_FSEL(gpio);
  const std::string mode = gpio_mode_text(gpio, code, false);
  PinState state{gpio, "", "", "", gpio_pull_readable(), gpio_read_pin(gpio), -1};
  if (mode == "IN ") {
    state.function = "input";
  } else if (mode == "OUT") {
    state.function = "output";
  } else if (mode == "-- ") {
    state.function = "none";
  } else {
    const uint8_t alt = gpio_fsel_to_alt(code);
    // For alternate 3 this gives "a3" on BCM2712 and "alt3" elsewhere.
    state.function = (pins_on_rp1() ? "a" : "alt") + std::to_string(alt);
    state.name = gpio_alt_name(gpio, alt, "");
  }
  // gpio_get_PULL's result indexes this table directly, so it must lie between 0 and 3.
  constexpr const char* kPulls[] = {"off", "up", "down", "unknown"};
  state.pull = kPulls[gpio_get_PULL(gpio)];
  // Only a positive header pin is kept. Otherwise header stays -1, which prints as none, or null
  // in JSON.
  if (const int32_t pin = gpio_to_hdrpin(gpio); pin > 0) state.header = pin;
  return state;
}

// Text already as wide as the column still gets one space, so columns never run together. For
// example, "GPIO17" at width 7 becomes "GPIO17 ", and "GPIO100" becomes "GPIO100 ", eight
// characters.
std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + ' ' : text + std::string(width - text.size(), ' ');
}

std::string state_line(const PinState& s) {
  // A pull that cannot be read back, yet is not "unknown", is the value pinwork stored. It gets a
  // * here, and that * makes run_get print kPullFootnote.
  const bool remembered = !s.pull_read_back && s.pull != "unknown";
  std::string line = padded("GPIO" + std::to_string(s.gpio), 7) + padded(s.function, 7) +
                     padded("pull=" + s.pull + (remembered ? "*" : ""), 13) +
                     padded(std::string("level=") + (s.level ? "hi" : "lo"), 9) +
                     padded("header=" + (s.header < 0 ? "none" : std::to_string(s.header)), 11) +
                     s.name;
  // This drops the padding left behind when there is no function name. The line always starts with
  // "GPIO", so find_last_not_of never returns npos.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// An empty name and a header of -1 both become JSON null. The level is written as the integer 0 or
// 1, not as hi or lo.
std::string state_json(const PinState& s) {
  JsonObject object;
  object.add("gpio", int64_t{s.gpio}).add("function", s.function);
  if (s.name.empty())
    object.add_null("name");
  else
    object.add("name", s.name);
  object.add("pull", s.pull).add_bool("pull_read_back", s.pull_read_back);
  object.add("level", int64_t{s.level});
  if (s.header < 0)
    object.add_null("header");
  else
    object.add("header", int64_t{s.header});
  return object.text();
}

// An empty list stands for every GPIO from 0 through kLastGpio inclusive.
std::vector<int32_t> chosen_or_all(const std::vector<int32_t>& gpios) {
  if (!gpios.empty()) return gpios;
  std::vector<int32_t> all;
  for (int32_t gpio = 0; gpio <= kLastGpio; ++gpio) all.push_back(gpio);
  return all;
}

// Every state is read before anything is printed, because JSON output needs the whole list inside
// one object.
int run_get(const StateArgs& args) {
  if (!registers_mapped()) return kFailed;
  std::vector<PinState> states;
  for (int32_t gpio : chosen_or_all(args.gpios)) states.push_back(state_of(gpio));
  if (args.json) {
    std::vector<std::string> items;
    for (const auto& state : states) items.push_back(state_json(state));
    std::cout << JsonObject().add_json("gpios", json_array(items)).text() << '\n';
    return kOk;
  }
  bool footnote = false;
  for (const auto& state : states) {
    const std::string line = state_line(state);
    // The footnote is printed once, after all the lines, if any line carried the marker.
    footnote = footnote || line.find('*') != std::string::npos;
    std::cout << line << '\n';
  }
  if (footnote) std::cout << kPullFootnote << '\n';
  return kOk;
}

// Lists nine alternates on BCM2712 and six elsewhere, printing "-" for any that has no name.
// Unlike `get`, it does not check registers_mapped first.
int run_funcs(const std::vector<int32_t>& gpios) {
  const bool rp1 = pins_on_rp1();
  const uint8_t alts = rp1 ? 9 : 6;
  for (int32_t gpio : gpios) {
    std::string line = padded("GPIO" + std::to_string(gpio), 7);
    for (uint8_t alt = 0; alt < alts; ++alt)
      line += (alt ? " " : "") + std::string(rp1 ? "a" : "alt") + std::to_string(alt) + "=" +
              gpio_alt_name(gpio, alt, "-");
    std::cout << line << '\n';
  }
  return kOk;
}

}  // namespace

// The arguments live in shared_ptrs captured by the on_run lambdas, so the values CLI fills in are
// still there when the commands run after this function returns. PINS is optional for `get` but
// required for `funcs`.
void add_pin_state_commands(CLI::App& app, Command& command) {
  auto get_args = std::make_shared<StateArgs>();
  auto* get = app.add_subcommand("get", kGetHelp);
  add_gpio_list(get, "PINS", get_args->gpios, kGpioListHelp);
  get->add_flag("--json", get_args->json,
                "One JSON object: gpios, a list of {gpio, function, name, pull, pull_read_back, "
                "level, header}");
  on_run(get, command, [get_args] { return run_get(*get_args); });

  auto funcs_gpios = std::make_shared<std::vector<int32_t>>();
  auto* funcs = app.add_subcommand(
      "funcs",
      "The functions each GPIO can take, one line per GPIO: alt0=NAME to alt5=NAME "
      "(a0 to a8 on the Pi 5 boards), - where there is none");
  add_gpio_list(funcs, "PINS", *funcs_gpios, kGpioListHelp)->required();
  on_run(funcs, command, [funcs_gpios] { return run_funcs(*funcs_gpios); });
}

}  // namespace pinwork::cli
