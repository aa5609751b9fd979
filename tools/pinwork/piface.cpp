// The digital I/O board on SPI chip select 0: outputs, relays, inputs and its self-tests.
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

// One set of arguments, shared by all the piface subcommands, each reading the fields it needs.
struct PifaceArgs {
  uint8_t board = 0;
  uint8_t number = 0;  // an input, output or relay; 0: the whole port
  std::string state;
  int port = -1;  // a whole output port to write; -1: none
  bool outputs = false;
  std::string test = "all";
};

// Accepts on or off in any case; is_on lowercases the word to match.
CLI::Option* add_state(CLI::App* sub, PifaceArgs& args) {
  return sub->add_option("STATE", args.state, "on or off")
      ->check(CLI::IsMember({"on", "off"}, CLI::ignore_case));
}

bool is_on(const PifaceArgs& args) { return Lower(args.state) == "on"; }

// With no number, prints the whole port as two hex digits; otherwise prints one input or output as
// 1 or 0.
int run_read(const PifaceArgs& args) {
  if (args.number == 0) {
    const uint8_t port = args.outputs ? pfio_read_output(args.board) : pfio_read_input(args.board);
    std::cout << Num2Hex(port, 2) << '\n';
    return kOk;
  }
  const bool on = args.outputs ? pfio_get_OUTPUT(args.board, args.number)
                               : pfio_get_INPUT(args.board, args.number);
  std::cout << (on ? "1" : "0") << '\n';
  return kOk;
}

struct PifaceTest {
  std::function<void(uint8_t)> run;
  bool until_stopped;  // has no end of its own, so a stop is its normal end
};

// The board's self-tests. Ctrl-C asks them to finish at their next step, with every
// output off; the LED test, and so all of them in turn, runs until then.
const std::map<std::string, PifaceTest>& piface_tests() {
  // Built once, on first call, and kept for the rest of the program.
  static const auto* tests = new std::map<std::string, PifaceTest>{
      {"input", {pfio_test_input, false}}, {"output", {pfio_test_output, false}},
      {"relay", {pfio_test_relay, false}}, {"led", {pfio_test_led, true}},
      {"all", {pfio_test, true}},
  };
  return *tests;
}

// Names come in the map's key order and feed the TEST option's IsMember check.
std::vector<std::string> test_names() {
  std::vector<std::string> names;
  for (const auto& entry : piface_tests()) names.push_back(entry.first);
  return names;
}

}  // namespace

void add_piface_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<PifaceArgs>();
  auto* piface = app.add_subcommand("piface", "The PiFace digital I/O board on SPI chip select 0");
  // piface alone does nothing; exactly one of its subcommands must follow.
  piface->require_subcommand(1);
  add_number(piface, "--board", args->board, "Board address, 0 to 3 (default 0)", 0, 3);

  auto* init = piface->add_subcommand(
      "init", "Set the board up (outputs off, inputs pulled up) and print its registers");
  on_run(init, command, [args] {
    pfio_init(args->board);
    pfio_show_regs(args->board);
    return kOk;
  });

  auto* read = piface->add_subcommand(
      "read", "Print the input port in hex (an active input is 1), or one input as 1 or 0");
  add_number(read, "INPUT", args->number, "Input 1 to 8 (default: the whole port)", 1, 8);
  read->add_flag("--outputs", args->outputs, "The outputs instead of the inputs");
  on_run(read, command, [args] { return run_read(*args); });

  auto* write = piface->add_subcommand("write", "Switch one output, or write the whole port");
  auto* output = add_number(write, "OUTPUT", args->number, "Output 1 to 8", 1, 8);
  auto* state = add_state(write, *args);
  // --port cannot be combined with OUTPUT or STATE.
  add_number(write, "--port", args->port, "All eight outputs at once, a byte", 0, 0xFF)
      ->excludes(output)
      ->excludes(state);
  // Runs after parsing: with no --port (still -1), both OUTPUT and STATE must be present,
  // otherwise parsing fails.
  write->parse_complete_callback([args, output, state] {
    if (args->port < 0 && (output->empty() || state->empty()))
      throw CLI::ValidationError("write", "needs OUTPUT and STATE, or --port");
  });
  on_run(write, command, [args] {
    if (args->port >= 0)
      pfio_write_output(args->board, static_cast<uint8_t>(args->port));
    else
      pfio_OUTPUT(args->board, args->number, is_on(*args));
    return kOk;
  });

  auto* relay = piface->add_subcommand("relay", "Switch relay 1 or 2");
  add_number(relay, "RELAY", args->number, "Relay 1 or 2", 1, 2)->required();
  add_state(relay, *args)->required();
  on_run(relay, command, [args] {
    pfio_RELAY(args->board, args->number, is_on(*args));
    return kOk;
  });

  auto* test = piface->add_subcommand(
      "test", "Run one of the board's self-tests (Ctrl-C stops it, all outputs off)");
  test->add_option("TEST", args->test,
                   "input: the buttons for 10 s; output: each output on, then off (16 s); "
                   "relay: both relays five times (20 s); led: a light show until Ctrl-C; "
                   "all (default): the four in turn")
      ->check(CLI::IsMember(test_names()));
  on_run(test, command, [args] {
    // The IsMember check on TEST keeps args->test among the map's keys.
    const PifaceTest& test = piface_tests().at(args->test);
    test.run(args->board);
    // led and all end only by a stop, so a stop is success for them; the timed tests go through
    // ran_in_full.
    return test.until_stopped ? kOk : ran_in_full("piface test", "the self-test ended");
  });
}

}  // namespace pinwork::cli
