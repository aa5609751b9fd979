// The 433 MHz transmitter pin: remote power sockets and Morse code.
#include <iostream>
#include <map>
#include <memory>
#include <pinwork/pinwork.hpp>

#include "args.hpp"
#include "cli.hpp"
#include "command.hpp"
#include "hardware.hpp"
#include "stop.hpp"

namespace pinwork::cli {

namespace {

constexpr const char* kLed = "LED";
constexpr const char* kPinHelp =
    "Transmitter pin: TLP434A, TX433N or TWS-BS (header pin 13), RFM22B (header pin 11), "
    "LED (the status LED) or a header pin number";

bool is_kind(const std::string& text) {
  const std::string kind = Upper(text);
  return kind == "TLP434A" || kind == "TX433N" || kind == "TWS-BS" || kind == "RFM22B" ||
         kind == kLed;
}

CLI::Option* add_pin(CLI::App* sub, std::string& pin, const std::string& default_pin) {
  return sub->add_option("--pin", pin, std::string(kPinHelp) + " (default " + default_pin + ")")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            int64_t hdrpin = 0;
            if (is_kind(text) || parse_number(text, 1, 40, hdrpin)) return {};
            return text + " is not a transmitter kind or a header pin (1-40)";
          },
          "PIN"));
}

// Makes the pin the transmitter pin; false after a one-line error for a header pin that
// carries no GPIO, or a status LED that is not on one.
bool choose_transmitter(const char* command, const std::string& pin) {
  if (!registers_mapped()) return false;
  if (Upper(pin) == kLed) {
    const int32_t led = status_led_gpio(command);
    if (led < 0) return false;
    BB_SetPin(led);
    return true;
  }
  int64_t hdrpin = 0;
  if (parse_number(pin, 1, 40, hdrpin) && header_gpio(command, static_cast<int32_t>(hdrpin)) < 0)
    return false;
  BB_InitPin(pin);
  return true;
}

// The remotes' encoders send twelve code positions before the sync: the address code
// and the command share them. ELRO and Sartano sockets have ten coding switches
// (five system, five unit); the other families' codes may leave positions out.
constexpr size_t kCodePositions = 12;

struct Family {
  T_PowerSwitch family;
  const char* name;
  size_t command_positions;
  bool whole_code;  // the address code must fill every position left to it
};

// By lower-case name, as the command line takes them in any case.
const std::map<std::string, Family>& families() {
  static const auto* names =
      new std::map<std::string, Family>{{"elro", {ELRO, "ELRO", 2, true}},
                                        {"sartano", {Sartano, "Sartano", 2, true}},
                                        {"nexa", {Nexa, "Nexa", 2, false}},
                                        {"intertechno", {Intertechno, "Intertechno", 1, false}},
                                        {"fs20", {FS20, "FS20", 0, false}}};
  return *names;
}

// Empty when the address code has as many switches as the family's sockets.
std::string code_length_error(const Family& family, const std::string& code) {
  const size_t switches = FilterChars(code, "01").size();
  const size_t room = kCodePositions - family.command_positions;
  if (family.whole_code ? switches == room : switches <= room) return {};
  return std::string(family.name) + " address codes have " + (family.whole_code ? "" : "at most ") +
         std::to_string(room) + " switches, " + code + " has " + std::to_string(switches);
}

// Longest Morse text: some minutes at the fastest speed, and bounded memory.
constexpr size_t kMaxMorseText = 1000;

struct SocketArgs {
  std::string family;
  std::string code;
  std::string state;
  std::string pin = "TX433N";
};

int run_socket(const SocketArgs& args) {
  if (!choose_transmitter("socket", args.pin)) return kFailed;
  const Family& family = families().at(Lower(args.family));
  const bool on = Lower(args.state) == "on";
  BB_SendCode(family.family, args.code, "pinwork", "pinwork socket " + args.code, on);
  // The library has no telegram for this family and said so in its log line.
  if (family.family == FS20) return kFailed;
  if (ran_in_full("socket", "the telegram was sent in full") != kOk) return kFailed;
  std::cout << family.name << " socket " << args.code << " switched " << (on ? "on" : "off")
            << " through GPIO" << BB_GetPin() << '\n';
  return kOk;
}

struct MorseArgs {
  std::vector<std::string> words;
  int32_t speed = 4;
  std::string pin = kLed;
};

// The text in pieces that each end after the blanks behind a word, so that keying them
// one after the other keeps the word gaps and a stop can come between two words.
std::vector<std::string> word_pieces(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pieces.empty() || (text[i] != ' ' && text[i - 1] == ' ')) pieces.emplace_back();
    pieces.back() += text[i];
  }
  return pieces;
}

int run_morse(const MorseArgs& args) {
  if (!choose_transmitter("morse", args.pin)) return kFailed;
  std::string text;
  for (const auto& word : args.words) text += (text.empty() ? "" : " ") + word;
  MORSE_Speed(args.speed);
  for (const auto& piece : word_pieces(text)) {
    if (stop_requested()) break;
    MORSE_Send(piece);
  }
  return ran_in_full("morse", "the text was keyed in full");
}

}  // namespace

void add_transmitter_commands(CLI::App& app, Command& command) {
  auto socket_args = std::make_shared<SocketArgs>();
  auto* socket = app.add_subcommand("socket", "Switch a 433 MHz remote power socket");
  std::vector<std::string> family_names;
  for (const auto& entry : families()) family_names.push_back(entry.first);
  socket->add_option("FAMILY", socket_args->family, "ELRO, Sartano, Nexa, Intertechno or FS20")
      ->required()
      ->check(CLI::IsMember(family_names, CLI::ignore_case));
  socket
      ->add_option("CODE", socket_args->code,
                   "The socket's address code, one 0 or 1 per coding switch (1: ON); blanks "
                   "and dashes may separate them")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& code) -> std::string {
            return FilterChars(code, "01").empty() ? "address code " + code + " has no 0 or 1" : "";
          },
          "CODE"));
  socket->add_option("STATE", socket_args->state, "on or off")
      ->required()
      ->check(CLI::IsMember({"on", "off"}, CLI::ignore_case));
  add_pin(socket, socket_args->pin, "TX433N");
  socket->parse_complete_callback([socket_args] {
    const auto family = families().find(Lower(socket_args->family));
    if (family == families().end()) return;
    const std::string error = code_length_error(family->second, socket_args->code);
    if (!error.empty()) throw CLI::ValidationError("CODE", error);
  });
  // A telegram takes about 0.6 s; a stop ends it within a tenth of a second, pin low.
  on_run(socket, command, [socket_args] { return run_socket(*socket_args); });

  auto morse_args = std::make_shared<MorseArgs>();
  auto* morse = app.add_subcommand(
      "morse", "Key TEXT as Morse code on the transmitter pin (Ctrl-C stops it)");
  morse->add_option("TEXT", morse_args->words, "Words to key")
      ->required()
      ->check(CLI::Validator([](const std::string& word)
                                 -> std::string { return word.empty() ? "an empty word" : ""; },
                             "TEXT"));
  add_number(morse, "--speed", morse_args->speed,
             "Speed code: 1, 2, 3, 4 or 5 for 1, 5, 8, 10 or 20 words a minute (default 4)", 1, 5);
  add_pin(morse, morse_args->pin, "LED");
  morse->parse_complete_callback([morse_args] {
    size_t length = 0;
    for (const auto& word : morse_args->words) length += word.size() + 1;
    if (length > kMaxMorseText + 1)
      throw CLI::ValidationError("TEXT",
                                 "longer than " + std::to_string(kMaxMorseText) + " characters");
  });
  on_run(morse, command, [morse_args] { return run_morse(*morse_args); });
}

}  // namespace pinwork::cli
