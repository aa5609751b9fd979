// Edges on a pin through the interrupt service.
#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "gpio_list.hpp"
#include "hardware.hpp"
#include "json.hpp"
#include "progress.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

// The keys match the IsMember lists in add_irq_commands, so the .at() lookups in run_watch find
// every accepted word.
const std::map<std::string, t_int_edge> kEdges{
    {"rising", INT_EDGE_RISING}, {"falling", INT_EDGE_FALLING}, {"both", INT_EDGE_BOTH}};
const std::map<std::string, t_int_bias> kBiases{{"as-is", INT_BIAS_AS_IS},
                                                {"disabled", INT_BIAS_DISABLED},
                                                {"pull-up", INT_BIAS_PULL_UP},
                                                {"pull-down", INT_BIAS_PULL_DOWN}};

struct WatchArgs {
  int32_t gpio = 0;
  std::string edge = "rising";
  std::string bias = "as-is";
  uint32_t debounce_us = 0;
  uint32_t num = 0;  // 0: no limit
  double seconds = 0;
  bool json = false;
};

// What the routine, on the service thread, needs: the record whose edge it prints and
// how many edges it has printed.
std::atomic<const isr_t*> watched{nullptr};
// Counts every call of the routine, including edges past the wanted number; edges_printed caps it.
std::atomic<uint32_t> edges_seen{0};
std::atomic<uint32_t> edges_wanted{0};
std::atomic<bool> edges_as_json{false};

// Splits the nanosecond timestamp into seconds and nine zero-padded decimals: 1234567890123 ns and
// sequence 7 give "1234.567890123 rising 7".
std::string edge_line(const int_edge_t& edge) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%llu.%09llu",
                static_cast<unsigned long long>(edge.timestamp_ns / 1000000000),
                static_cast<unsigned long long>(edge.timestamp_ns % 1000000000));
  return std::string(seconds) + (edge.rising ? " rising " : " falling ") +
         std::to_string(edge.seqno);
}

// One line per edge, keys in the order added: gpio, timestamp_ns, edge, seqno.
std::string edge_json(int32_t gpio, const int_edge_t& edge) {
  return JsonObject()
      .add("gpio", int64_t{gpio})
      .add("timestamp_ns", static_cast<int64_t>(edge.timestamp_ns))
      .add("edge", edge.rising ? "rising" : "falling")
      .add("seqno", static_cast<int64_t>(edge.seqno))
      .text();
}

int32_t print_edge(int32_t gpio) {
  // fetch_add gives each call its own number even when calls overlap; the count rises before the
  // limit check, so late edges are still counted.
  const uint32_t count = edges_seen.fetch_add(1) + 1;
  const uint32_t wanted = edges_wanted.load();
  // Edges may still come between the last one wanted and the release.
  if (wanted != 0 && count > wanted) return 0;
  // Reads the edge from the record that run_watch stored before it installed the routine.
  const int_edge_t edge = gpio_int_last_edge(*watched.load());
  say(edges_as_json.load() ? edge_json(gpio, edge) : edge_line(edge));
  return 0;
}

// With --json, standard output carries the edges alone; the status lines go to the error
// output.
void status_line(const std::string& line) {
  if (edges_as_json.load())
    std::cerr << line + '\n' << std::flush;
  else
    say(line);
}

// Never reports more than were wanted: with --num 5 and 7 edges seen it gives 5.
uint32_t edges_printed() {
  const uint32_t wanted = edges_wanted.load();
  const uint32_t seen = edges_seen.load();
  return wanted != 0 && seen > wanted ? wanted : seen;
}

// With --num 5 and only 3 printed, a Ctrl-C goes to ran_in_full; otherwise the --for time ran out
// and the watch fails.
ExitStatus watch_status(const WatchArgs& args) {
  if (args.num == 0) return held_in_full("watch", args.seconds);
  if (edges_printed() == args.num) return kOk;
  const std::string what = std::to_string(args.num) + " edges came";
  if (stop_requested()) return ran_in_full("watch", what);
  std::cerr << "pinwork watch: the --for time was up before " << what << '\n';
  return kFailed;
}

int run_watch(const WatchArgs& args) {
  if (!registers_mapped()) return kFailed;
  // The shared state is reset and pointed at this call's record before the routine is installed,
  // since the service thread reads it as soon as edges arrive.
  edges_seen.store(0);
  edges_wanted.store(args.num);
  edges_as_json.store(args.json);
  // isr lives in this frame; gpio_int_release runs before the function returns.
  isr_t isr{};
  watched.store(&isr);
  int_options_t options;
  options.edge = kEdges.at(args.edge);
  options.bias = kBiases.at(args.bias);
  options.debounce_us = args.debounce_us;
  // The service thread's own lines would fall between the edge lines.
  set_thread_output(THREAD_OUTPUT_LOG, LOG_DEBUG);
  // On failure the thread output goes back to standard output before returning, as it does after a
  // normal release.
  if (gpio_set_int_with(isr, args.gpio, print_edge, options) != 0) {
    set_thread_output(THREAD_OUTPUT_STDOUT);
    return kFailed;
  }
  const std::string what = "watching " + args.edge + " edges on GPIO" + std::to_string(args.gpio);
  status_line(what + " through " + gpio_int_path_name(static_cast<t_int_path>(isr.int_path)));
  gpio_int_enable(isr);
  // A count is checked often, so the watch ends soon after its last edge.
  const auto period = std::chrono::milliseconds(args.num != 0 ? 20 : 1000);
  hold_until(what, args.seconds, period,
             [&args] { return args.num != 0 && edges_printed() == args.num; });
  gpio_int_release(isr);
  set_thread_output(THREAD_OUTPUT_STDOUT);
  status_line(std::to_string(edges_printed()) + " edges");
  return watch_status(args);
}

}  // namespace

void add_irq_commands(CLI::App& app, Command& command) {
  // Shared so that the parsed values outlive this function and reach the run callback.
  auto args = std::make_shared<WatchArgs>();
  auto* watch = app.add_subcommand(
      "watch",
      "Print each edge of a GPIO until Ctrl-C, one line each: the kernel's timestamp in "
      "seconds (9 decimals), rising or falling, and the edge's sequence number");
  add_gpio(watch, "GPIO", args->gpio, kGpioHelp)->required();
  // EDGE and --edge set the same field and exclude each other, so only one form can be given.
  auto* positional = watch->add_option("EDGE", args->edge, "rising (default), falling or both")
                         ->check(CLI::IsMember({"rising", "falling", "both"}));
  watch->add_option("--edge", args->edge, "The same as EDGE")
      ->check(CLI::IsMember({"rising", "falling", "both"}))
      ->excludes(positional);
  watch->add_option("--bias", args->bias, "as-is (default), disabled, pull-up or pull-down")
      ->check(CLI::IsMember({"as-is", "disabled", "pull-up", "pull-down"}));
  add_number(watch, "--debounce", args->debounce_us,
             "The kernel's debounce period in microseconds (default 0, none)", 0, 0xFFFFFFFF);
  // The lower bound of 1 means 0, the no-limit default, is reached only by leaving --num out.
  add_number(watch, "--num", args->num, "Stop after this many edges", 1, 0xFFFFFFFF);
  add_seconds(watch, args->seconds);
  watch->add_flag("--json", args->json,
                  "One JSON object a line per edge: gpio, timestamp_ns, edge, seqno; the "
                  "status lines go to the error output");
  on_run(watch, command, [args] { return run_watch(*args); });

  // Holds 22 unless GPIO is given.
  auto gpio = std::make_shared<int32_t>(22);
  auto* int_test = app.add_subcommand(
      "int-test", "The interrupt self-test: 30 s of rising edges on a GPIO (Ctrl-C stops it)");
  add_gpio(int_test, "GPIO", *gpio, "GPIO, 22 by default");
  on_run(int_test, command, [gpio] {
    if (!registers_mapped()) return kFailed;
    if (gpio_int_test_loop(*gpio) != 0) return kFailed;
    // The loop's own end is the normal outcome, so it is reported through ran_in_full.
    return ran_in_full("int-test", "the self-test ended");
  });
}

}  // namespace pinwork::cli
