#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <utility>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "start_lines.hpp"
#include "stop.hpp"

namespace pinwork::cli {

const char* early_board = nullptr;

void on_run(CLI::App* sub, Command& command, std::function<int()> action, bool needs_board) {
  sub->callback([&command, action = std::move(action), needs_board] {
    command.action = action;
    command.needs_board = needs_board;
  });
}

namespace {

struct GlobalOptions {
  std::string sim;
  std::string log;
};

// The usage line counts a positional's words as its minimum; say the range instead.
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* opt) const override {
    const int min = opt->get_expected_min();
    const int max = opt->get_expected_max();
    if (max <= 1 || max >= CLI::detail::expected_max_vector_size || min == max)
      return CLI::Formatter::make_option_usage(opt);
    const std::string usage = make_option_name(opt, true) + "(" + std::to_string(min) + " to " +
                              std::to_string(max) + ")";
    return opt->get_required() ? usage : "[" + usage + "]";
  }
};

// Off a Pi, without a simulated board, the library's own start line would only say that
// the hardware is missing; this one also says what to do.
void say_not_a_pi() {
  std::cerr << "pinwork: this machine is not a supported Raspberry Pi; try a simulated board: "
               "pinwork --sim pi4b <command> (boards: "
            << simulated_boards() << ")\n";
}

std::unique_ptr<CLI::App> make_app(GlobalOptions& global, Command& command) {
  auto app = std::make_unique<CLI::App>(
      "Raspberry Pi pins, buses and devices from the terminal.\n"
      "Exit status: 0 done, 1 the operation failed or was stopped before its end, 2 the "
      "command line was wrong.",
      "pinwork");
  app->formatter(std::make_shared<UsageFormatter>());
  app->set_version_flag("--version", "pinwork " PINWORK_VERSION, "Print the version and exit");
  app->add_option("--sim", global.sim, "Run on a simulated board: " + board_choices())
      ->check(board_name());
  app->add_option("--log", global.log,
                  "Log threshold: all, debug, info, notice, warning, error, urgent, none or 0-7")
      ->check(log_level());
  app->require_subcommand(0, 1);
  app->fallthrough();
  add_board_commands(*app, command);
  add_pin_commands(*app, command);
  add_pin_state_commands(*app, command);
  add_pwm_commands(*app, command);
  add_bus_commands(*app, command);
  add_spi_commands(*app, command);
  add_serial_commands(*app, command);
  add_irq_commands(*app, command);
  add_lines_commands(*app, command);
  add_piface_commands(*app, command);
  add_transmitter_commands(*app, command);
  add_encoder_commands(*app, command);
  add_pid_commands(*app, command);
  add_selftest_commands(*app, command);
  return app;
}

// Parse errors come out as one line; the app's own failure message adds a second one.
int usage_error(const CLI::Error& error) {
  std::cerr << "pinwork: " << error.what() << '\n';
  return kUsage;
}

// True when the library was restarted on the named board.
bool choose_board(const std::string& name) {
  if (name.empty()) return false;
  // main.cpp already started the library on this board before main.
  if (early_board && name == std::exchange(early_board, nullptr)) return false;
  sim::restart(name);
  return true;
}

}  // namespace

std::vector<std::string> subcommand_names() {
  GlobalOptions global;
  Command command;
  auto app = make_app(global, command);
  std::vector<std::string> names;
  for (const auto* sub : app->get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

int run(const std::vector<std::string>& args) {
  GlobalOptions global;
  Command command;
  auto app = make_app(global, command);

  std::vector<const char*> argv{"pinwork"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  try {
    app->parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& help) {
    release_start_lines(false);
    return app->exit(help, std::cout, std::cerr);
  } catch (const CLI::CallForAllHelp& help) {
    release_start_lines(false);
    return app->exit(help, std::cout, std::cerr);
  } catch (const CLI::CallForVersion& version) {
    release_start_lines(false);
    std::cout << version.what() << '\n';
    return kOk;
  } catch (const CLI::ParseError& error) {
    release_start_lines(false);
    return usage_error(error);
  }

  if (!command.action) {
    release_start_lines(false);
    std::cerr << "pinwork: a subcommand is required (see pinwork --help)\n";
    return kUsage;
  }
  const bool off_a_pi = global.sim.empty() && !sim::active() && !board_supported();
  if (off_a_pi) {
    // Commands that need no board still run; the start's refusal is beside the point.
    release_start_lines(false);
    if (command.needs_board) {
      say_not_a_pi();
      return kFailed;
    }
  } else {
    // The start's lines speak of the board it started on, not of one chosen afterwards.
    release_start_lines(!choose_board(global.sim));
  }
  if (!global.log.empty()) LOG_SetLevel(parse_log_level(global.log));
  // The library's start has already said in its log line why the board is refused.
  if (command.needs_board && !board_supported()) return kFailed;
  std::cout.flush();
  const StopRequest stop;
  int status = command.action();
  std::cout.flush();
  return status;
}

}  // namespace pinwork::cli
