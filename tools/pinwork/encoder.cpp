// A rotary encoder on header pins: its counter and switch presses as they change.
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

// The same handle is used to start, read and terminate the encoder.
constexpr int32_t kHandle = 1;

// The defaults are header pins 15, 16 and 18.
struct EncoderArgs {
  int32_t a = 15;
  int32_t b = 16;
  int32_t sw = 18;
  bool no_switch = false;
  bool pullup = false;
  bool wrap = false;
  uint32_t max_count = 1024;
  uint32_t start = 0;
  uint8_t steps = 4;
  double seconds = 0;
};

std::string reading() {
  // The counter, ENC_GetVal with argument 1 and the switch are each shown as unsigned 32-bit
  // numbers.
  return "Counter: " + std::to_string(static_cast<uint32_t>(ENC_GetCounter(kHandle))) +
         " Cycles: " + std::to_string(static_cast<uint32_t>(ENC_GetVal(kHandle, 1))) +
         " Switch: " + std::to_string(static_cast<uint32_t>(ENC_GetSwitch(kHandle)));
}

std::string wiring(const EncoderArgs& args) {
  std::string pins =
      "header pins " + std::to_string(args.a) + " (A), " + std::to_string(args.b) + " (B)";
  // With --no-switch the switch pin is left out of the wiring text.
  return args.no_switch ? pins : pins + ", " + std::to_string(args.sw) + " (switch)";
}

int run_encoder(const EncoderArgs& args) {
  // header_gpio gives a negative value for a pin it cannot use, and the command then fails.
  const int32_t a = header_gpio("encoder", args.a);
  if (a < 0) return kFailed;
  const int32_t b = header_gpio("encoder", args.b);
  if (b < 0) return kFailed;
  // Without a switch, sw stays -1 and is still passed to GPIO_SetStruct below.
  const int32_t sw = args.no_switch ? -1 : header_gpio("encoder", args.sw);
  if (!args.no_switch && sw < 0) return kFailed;
  // Every pin number is checked before the registers are mapped.
  if (!registers_mapped()) return kFailed;

  // The PullUP bit is set on A and B only with --pullup.
  const s_port_flags signal_flags = args.pullup ? 1u << PullUP : 0;
  GPIO_struct_t pin_a, pin_b, pin_sw;
  GPIO_SetStruct(pin_a, INPUT, 1, a, "pinwork encoder A", signal_flags);
  GPIO_SetStruct(pin_b, INPUT, 2, b, "pinwork encoder B", signal_flags);
  // A switch to ground: pulled up, pressed when low.
  GPIO_SetStruct(pin_sw, INPUT, 3, sw, "pinwork encoder switch",
                 (1u << PullUP) | (1u << ReversePOLARITY));
  // !args.wrap is true by default, when the counter stops at 0 and MAX instead of wrapping.
  if (!ENC_RotEncInit(kHandle, pin_a, pin_b, pin_sw, !args.wrap, args.start, args.max_count,
                      args.steps))
    return kFailed;
  say("encoder on " + wiring(args));
  std::string last;
  // The reading is polled every 10 ms, and a line is printed only when it differs from the last
  // one, so an encoder at rest prints nothing.
  hold("reading the encoder on " + wiring(args), args.seconds, std::chrono::milliseconds(10),
       [&last] {
         std::string now = reading();
         if (now != last) say(last = now);
       });
  // The encoder is terminated before the status is worked out, whether or not the run was held to
  // its end.
  ENC_Terminate(kHandle);
  return held_in_full("encoder", args.seconds);
}

}  // namespace

void add_encoder_commands(CLI::App& app, Command& command) {
  auto args = std::make_shared<EncoderArgs>();
  auto* encoder = app.add_subcommand(
      "encoder", "Print a rotary encoder's counter and switch presses as they change");
  add_number(encoder, "--a", args->a, "Header pin of signal A (default 15)", 1, 40);
  add_number(encoder, "--b", args->b, "Header pin of signal B (default 16)", 1, 40);
  auto* sw = add_number(encoder, "--switch", args->sw,
                        "Header pin of the push switch to ground (default 18)", 1, 40);
  // excludes makes --switch and --no-switch refuse to appear together.
  encoder->add_flag("--no-switch", args->no_switch, "The encoder has no switch")->excludes(sw);
  encoder->add_flag("--pullup", args->pullup, "Pull A and B up (contacts to ground)");
  encoder->add_flag("--wrap", args->wrap,
                    "Wrap around from MAX to 0 and back (default: stop at 0 and MAX)");
  // The bounds fit uint32_t, and because lo is not negative parse_number takes the unsigned path.
  add_number(encoder, "--max", args->max_count, "Highest counter value (default 1024)", 1,
             0xFFFFFFFE);
  add_number(encoder, "--start", args->start, "Counter at the start (default 0)", 0, 0xFFFFFFFE);
  add_number(encoder, "--steps", args->steps, "Counter steps per detent, 1 to 255 (default 4)", 1,
             255);
  add_seconds(encoder, args->seconds);
  on_run(encoder, command, [args] { return run_encoder(*args); });
}

}  // namespace pinwork::cli
