/*
 * Plans the Morse keying of a text as a list of steps. Each non-space character is looked up and
 * becomes echoes, marks and one-unit gaps between marks, followed by a three-unit gap. A space
 * adds a seven-unit gap.
 */
#include "devices/morse_steps.hpp"

#include <pinwork/pinwork.hpp>

#include "devices/morse_table.hpp"

namespace pinwork::devices {

namespace {

constexpr uint32_t kDashUnits = 3, kSymbolGapUnits = 1, kCharGapUnits = 3, kWordGapUnits = 7;

void add_echo(std::vector<MorseStep>& steps, std::string text) {
  steps.push_back({MorseStep::Kind::Echo, std::move(text), 0});
}

void add_character(std::vector<MorseStep>& steps, const std::string& character) {
  const std::string code = morse_code(character);
  // A character with no code gives an empty code. It then yields only its echo and a newline, with
  // no marks.
  add_echo(steps, character + " ");
  for (size_t i = 0; i < code.size(); ++i) {
    add_echo(steps, std::string(1, code[i]));
    steps.push_back({MorseStep::Kind::Mark, {}, code[i] == '.' ? 1 : kDashUnits});
    // There is no gap after the last symbol. The three-unit character gap appended by the caller
    // follows it instead.
    if (i + 1 < code.size()) steps.push_back({MorseStep::Kind::Gap, {}, kSymbolGapUnits});
  }
  add_echo(steps, "\n");
}

}  // namespace

std::vector<MorseStep> morse_steps(const std::string& text) {
  std::vector<MorseStep> steps;
  // Letters are uppercased first, so lowercase input finds the same letter rows.
  const std::string upper = Upper(text);
  for (size_t at = 0; at < upper.size();) {
    // A well-formed UTF-8 sequence is one character; any other byte stands alone.
    const size_t length = utf8_char_length(upper, at);
    const std::string character = upper.substr(at, length);
    at += length;
    if (character == " ") {
      // The word gap follows the preceding character gap without replacing it. For example, "E T"
      // keys a dot, 3 units, then 7 units, then a dash.
      steps.push_back({MorseStep::Kind::Gap, {}, kWordGapUnits});
      add_echo(steps, "\n");
      continue;
    }
    add_character(steps, character);
    steps.push_back({MorseStep::Kind::Gap, {}, kCharGapUnits});
  }
  // A final newline ends the echoed output, whatever the text was.
  add_echo(steps, "\n");
  return steps;
}

}  // namespace pinwork::devices
