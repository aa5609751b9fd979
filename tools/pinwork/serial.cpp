// A pseudo-terminal that other programs open like a serial device.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "progress.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

struct PtyArgs {
  std::string link;
  double seconds = 0;
};

// The library replaces whatever is at the link's path; the tool only lets it replace an
// earlier link, never a file or a directory.
bool replaceable(const std::string& link) {
  struct stat info;
  return ::lstat(link.c_str(), &info) != 0 || S_ISLNK(info.st_mode);
}

bool links_to(const std::string& link, const std::string& target) {
  std::error_code error;
  return std::filesystem::is_symlink(link, error) &&
         std::filesystem::read_symlink(link, error) == target && !error;
}

// Prints every line that arrives until stopped; echo is off, so what a program writes to
// the device is not sent back to it.
int run_pty(const PtyArgs& args) {
  if (!replaceable(args.link)) {
    std::cerr << "pinwork pty: " << args.link << " exists and is not a symbolic link\n";
    return kFailed;
  }
  auto device = std::make_unique<Terminal_device_t>();
  if (!ptmx_open(*device, args.link, 0, ECHO) || !links_to(args.link, device->slavepath)) {
    std::cerr << "pinwork pty: no device at " << args.link << '\n';
    if (device->fdmaster >= 0) ::close(device->fdmaster);
    if (device->fdslave >= 0) ::close(device->fdslave);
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
  return held_in_full("pty", args.seconds);
}

}  // namespace

void add_serial_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<PtyArgs>();
  auto* pty = app.add_subcommand(
      "pty", "Offer a pseudo-terminal at LINK and print the lines written to it");
  pty->add_option("LINK", args->link, "Path of the symbolic link to create")->required();
  add_seconds(pty, args->seconds);
  on_run(
      pty, command, [args] { return run_pty(*args); }, false);
}

}  // namespace pinwork::cli
