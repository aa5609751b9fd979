// Edges on a pin through the interrupt service.
#include <atomic>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "hardware.hpp"
#include "progress.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

struct WatchArgs {
  int32_t gpio = 0;
  std::string edge = "rising";
  double seconds = 0;
};

std::atomic<uint32_t> edges_seen{0};

// Runs on the service thread, one line per edge.
int32_t print_edge(int32_t gpio) {
  uint32_t count = edges_seen.fetch_add(1) + 1;
  say("edge " + std::to_string(count) + " on GPIO" + std::to_string(gpio));
  return 0;
}

int run_watch(const WatchArgs& args) {
  if (!registers_mapped()) return kFailed;
  edges_seen.store(0);
  isr_t isr{};
  if (gpio_set_int(isr, args.gpio, print_edge, args.edge == "rising", INPUT) != 0) return kFailed;
  gpio_int_enable(isr);
  hold("watching " + args.edge + " edges on GPIO" + std::to_string(args.gpio), args.seconds);
  gpio_int_disable(isr);
  gpio_int_release(isr);
  say(std::to_string(edges_seen.load()) + " edges");
  return held_in_full("watch", args.seconds);
}

}  // namespace

void add_irq_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<WatchArgs>();
  auto* watch = app.add_subcommand("watch", "Print each edge of a GPIO until Ctrl-C");
  add_number(watch, "GPIO", args->gpio, "GPIO number", 0, 53)->required();
  watch->add_option("EDGE", args->edge, "rising (default) or falling")
      ->check(CLI::IsMember({"rising", "falling"}));
  add_seconds(watch, args->seconds);
  on_run(watch, command, [args] { return run_watch(*args); });

  auto gpio = std::make_shared<int32_t>(22);
  auto* int_test = app.add_subcommand(
      "int-test", "The interrupt self-test: 30 s of rising edges on a GPIO (Ctrl-C stops it)");
  add_number(int_test, "GPIO", *gpio, "GPIO number (default 22)", 0, 53);
  on_run(int_test, command, [gpio] {
    if (!registers_mapped()) return kFailed;
    if (gpio_int_test_loop(*gpio) != 0) return kFailed;
    return ran_in_full("int-test", "the self-test ended");
  });
}

}  // namespace pinwork::cli
