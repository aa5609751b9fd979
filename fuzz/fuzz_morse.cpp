// The plan of a Morse text over arbitrary bytes: every character of the upper-cased text
// (a well-formed UTF-8 sequence or a single byte) is echoed once with the code it keys,
// marks last 1 or 3 units, gaps 1, 3 or 7, and letters and digits always have a code.
#include <map>
#include <pinwork/pinwork.hpp>
#include <vector>

#include "devices/morse_steps.hpp"
#include "fuzz_check.hpp"

using namespace pinwork;
using devices::MorseStep;

namespace {

using Kind = MorseStep::Kind;

// Every character that has a code (À and Å share one). The row printed as CH stands for
// a lower-case c, which upper-cased text never holds.
const std::map<std::string, std::string>& morse_codes() {
  static const std::map<std::string, std::string> codes = {
      {"A", ".-"},
      {"B", "-..."},
      {"C", "-.-."},
      {"D", "-.."},
      {"E", "."},
      {"F", "..-."},
      {"G", "--."},
      {"H", "...."},
      {"I", ".."},
      {"J", ".---"},
      {"K", "-.-"},
      {"L", ".-.."},
      {"M", "--"},
      {"N", "-."},
      {"O", "---"},
      {"P", ".--."},
      {"Q", "--.-"},
      {"R", ".-."},
      {"S", "..."},
      {"T", "-"},
      {"U", "..-"},
      {"V", "...-"},
      {"W", ".--"},
      {"X", "-..-"},
      {"Y", "-.--"},
      {"Z", "--.."},
      {"0", "-----"},
      {"1", ".----"},
      {"2", "..---"},
      {"3", "...--"},
      {"4", "....-"},
      {"5", "....."},
      {"6", "-...."},
      {"7", "--..."},
      {"8", "---.."},
      {"9", "----."},
      {".", ".-.-.-"},
      {",", "--..--"},
      {":", "---..."},
      {";", "-.-.-."},
      {"?", "..--.."},
      {"!", "-.-.--"},
      {"-", "-....-"},
      {"_", "..--.-"},
      {"(", "-.--."},
      {")", "-.--.-"},
      {"'", ".----."},
      {"=", "-...-"},
      {"+", ".-.-."},
      {"/", "-..-."},
      {"@", ".--.-."},
      {"&", ".-..."},
      {"\"", ".-..-."},
      {"$", "...-..-"},
      {"\xC3\x84", ".-.-"},     // Ä
      {"\xC3\x96", "---."},     // Ö
      {"\xC3\x9C", "..--"},     // Ü
      {"\xC3\x9F", "...--.."},  // ß
      {"\xC3\x80", ".--.-"},    // À
      {"\xC3\x85", ".--.-"},    // Å
      {"\xC3\x88", ".-..-"},    // È
      {"\xC3\x91", "--.--"},    // Ñ
  };
  return codes;
}

std::string upper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// Length of the well-formed UTF-8 sequence at text[at], or 0: decodes the code point and
// rejects overlong forms, surrogates and values beyond the last plane.
size_t utf8_length(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length;
  uint32_t point;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    point = point << 6 | (next & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
    return 0;
  return length;
}

std::vector<std::string> characters_of(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < text.size();) {
    const size_t length = std::max<size_t>(utf8_length(text, at), 1);
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

// Walks the steps one character at a time.
class StepReader {
 public:
  explicit StepReader(const std::vector<MorseStep>& steps) : steps_(steps) {}

  bool done() const { return at_ == steps_.size(); }
  const MorseStep& peek() const {
    FUZZ_CHECK(!done());
    return steps_[at_];
  }
  const MorseStep& next() {
    const MorseStep& step = peek();
    ++at_;
    return step;
  }
  void expect(Kind kind, const std::string& echo, uint32_t units) {
    const MorseStep& step = next();
    FUZZ_CHECK(step.kind == kind && step.echo == echo && step.units == units);
  }

 private:
  const std::vector<MorseStep>& steps_;
  size_t at_ = 0;
};

struct Keyed {
  std::string character;
  std::string code;
};

// One character: "C " echoed, then each symbol echoed before its mark, one unit between
// marks, the line end and the character gap.
Keyed read_character(StepReader& reader) {
  const MorseStep head = reader.next();
  FUZZ_CHECK(head.kind == Kind::Echo && head.echo.size() >= 2 && head.echo.back() == ' ');
  const std::string character = head.echo.substr(0, head.echo.size() - 1);
  std::string echoed, keyed;
  for (bool first = true; reader.peek().echo != "\n"; first = false) {
    if (!first) reader.expect(Kind::Gap, "", 1);
    const MorseStep symbol = reader.next();
    FUZZ_CHECK(symbol.kind == Kind::Echo && (symbol.echo == "." || symbol.echo == "-"));
    const MorseStep mark = reader.next();
    FUZZ_CHECK(mark.kind == Kind::Mark && mark.echo.empty());
    FUZZ_CHECK(mark.units == 1 || mark.units == 3);
    echoed += symbol.echo;
    keyed += mark.units == 1 ? '.' : '-';
  }
  FUZZ_CHECK(echoed == keyed);
  reader.expect(Kind::Echo, "\n", 0);
  reader.expect(Kind::Gap, "", 3);

  auto row = morse_codes().find(character);
  FUZZ_CHECK(keyed == (row == morse_codes().end() ? "" : row->second));
  return {character, keyed};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<MorseStep> steps = devices::morse_steps(text);
  for (const MorseStep& step : steps) {
    if (step.kind == Kind::Mark) FUZZ_CHECK(step.units == 1 || step.units == 3);
    if (step.kind == Kind::Gap) FUZZ_CHECK(step.units == 1 || step.units == 3 || step.units == 7);
    FUZZ_CHECK((step.kind == Kind::Echo) != step.echo.empty());
  }

  StepReader reader(steps);
  std::vector<std::string> characters;
  while (reader.peek().kind != Kind::Echo || reader.peek().echo != "\n") {
    if (reader.peek().kind == Kind::Gap) {
      // A blank: the word gap and an empty line.
      reader.expect(Kind::Gap, "", 7);
      reader.expect(Kind::Echo, "\n", 0);
      characters.push_back(" ");
      continue;
    }
    const Keyed keyed = read_character(reader);
    characters.push_back(keyed.character);
    const char c = keyed.character[0];
    if (keyed.character.size() == 1 && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      FUZZ_CHECK(!keyed.code.empty());
  }
  reader.expect(Kind::Echo, "\n", 0);
  FUZZ_CHECK(reader.done());
  FUZZ_CHECK(characters == characters_of(upper(text)));
  return 0;
}
