// A pseudo-terminal that other programs open like a serial device.
#include <iostream>
#include <memory>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "progress.hpp"
#include "stop.hpp"
#include <pinwork/pinwork.hpp>
#include <termios.h>
#include <unistd.h>

namespace pinwork::cli {

namespace {

struct PtyArgs {
  std::string link;
  double seconds = 0;
};

// Prints every line that arrives until stopped; echo is off, so what a program writes to
// the device is not sent back to it.
int run_pty(const PtyArgs& args) {
  auto device = std::make_unique<Terminal_device_t>();
  if (!ptmx_open(*device, args.link, 0, ECHO)) {
    std::cerr << "pinwork pty: no device at " << args.link << '\n';
    return kFailed;
  }
  std::cout << args.link << " -> " << device->slavepath << '\n' << std::flush;
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(args.seconds));
  while (!stop_requested() && (args.seconds <= 0 || Clock::now() < end)) {
    std::string line = ptmx_read(*device, false);
    if (!line.empty()) {
      ptmx_show_received(line);
      std::cout << std::flush;
      continue;
    }
    wait_or_stop(std::chrono::milliseconds(20));
  }
  ::close(device->fdmaster);
  if (device->fdslave >= 0) ::close(device->fdslave);
  return kOk;
}

}  // namespace

void add_serial_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<PtyArgs>();
  auto* pty = app.add_subcommand(
      "pty", "Offer a pseudo-terminal at LINK and print the lines written to it");
  pty->add_option("LINK", args->link, "Path of the symbolic link to create")->required();
  add_seconds(pty, args->seconds);
  on_run(pty, command, [args] { return run_pty(*args); }, false);
}

}  // namespace pinwork::cli
