// Telegrams and pattern tables played on the simulated transmitter pin: the pin's level
// changes follow the levels the play strings ask for, and no other pin moves.
#include <map>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <vector>

#include "fuzz_check.hpp"

using namespace pinwork;

namespace {

// Above this many pin writes an input says nothing new and only slows the fuzzer down.
constexpr size_t kMaxWrites = 100'000;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Symbol -> play string; a later definition of a symbol replaces an earlier one.
std::map<char, std::string> definitions(const std::string& table) {
  std::map<char, std::string> played;
  if (table.empty()) return played;
  for (const std::string& definition : split(table, ';')) {
    const std::vector<std::string> fields = split(definition, ',');
    const std::string& symbol = fields[0];
    if (symbol == "0" || symbol == "1" || symbol == "X" || symbol == "S")
      played[symbol[0]] = fields.size() > 1 ? fields[1] : "";
  }
  return played;
}

// The levels written to the pin, in order; with all waits 0 only H/h and L/l matter.
std::vector<bool> written_levels(const std::string& telegram, const std::string& table,
                                 int32_t repeat) {
  const std::map<char, std::string> played = definitions(table);
  std::vector<bool> levels;
  for (int32_t round = 0; round < repeat; ++round) {
    for (char symbol : telegram) {
      auto it = played.find(symbol);
      if (it == played.end()) continue;
      for (char letter : it->second) {
        if (letter == 'H' || letter == 'h') levels.push_back(true);
        if (letter == 'L' || letter == 'l') levels.push_back(false);
      }
      if (levels.size() > kMaxWrites) return levels;
    }
  }
  return levels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Unknown letters and symbols are error lines: writing them would only slow the fuzzer.
  LOG_SetLevel(LOG_NONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: repeat count -1..3 and the pin's level before; second: the transmitter pin
  // (mostly a real GPIO, sometimes none); then telegram, a line feed, the pattern table.
  const int32_t repeat = data[0] % 5 - 1;
  const bool level_before = data[0] & 0x80;
  static constexpr int32_t kPins[] = {17, 27, 4, 22, 0, -1};
  const int32_t pin = kPins[data[1] % std::size(kPins)];
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = rest.find('\n');
  const std::string telegram = rest.substr(0, cut);
  const std::string table = cut == std::string::npos ? "" : rest.substr(cut + 1);

  const std::vector<bool> levels = written_levels(telegram, table, repeat);
  if (levels.size() > kMaxWrites) return 0;

  BB_SetPin(pin);
  if (pin > 0) gpio_write_pin(pin, level_before);
  sim::clear_edges();
  BB_BitBang(telegram, table, 0, 0, 0, repeat);
  FUZZ_CHECK(BB_GetPin() == pin);

  const std::vector<sim::Edge> edges = sim::edges();
  if (pin < 1) {
    FUZZ_CHECK(edges.empty());
    return 0;
  }
  std::vector<bool> changes;
  bool level = level_before;
  for (bool next : levels) {
    if (next != level) changes.push_back(next);
    level = next;
  }
  FUZZ_CHECK(edges.size() == changes.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    FUZZ_CHECK(edges[i].gpio == static_cast<unsigned>(pin));
    FUZZ_CHECK(edges[i].level == changes[i]);
  }
  FUZZ_CHECK(sim::pin_level(static_cast<unsigned>(pin)) == level);
  return 0;
}
