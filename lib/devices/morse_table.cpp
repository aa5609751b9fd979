/*
 * Maps one character to its Morse code. ASCII letters and digits are found by index. Every other
 * character, including multi-byte UTF-8 letters, is found by searching the later rows. It also
 * measures how many bytes one UTF-8 character takes, so that the caller can cut text into
 * characters before looking them up.
 */
#include "devices/morse_table.hpp"

#include <array>
#include <string_view>

namespace pinwork::devices {

namespace {

struct MorseRow {
  std::string_view code;
  std::string_view character;
};

// Letters and digits first, so they are found by position; the other rows by search.
constexpr std::array<MorseRow, 63> kMorseTable{{
    {".-", "A"},     {"-...", "B"},   {"-.-.", "C"},   {"-..", "D"},     {".", "E"},
    {"..-.", "F"},   {"--.", "G"},    {"....", "H"},   {"..", "I"},      {".---", "J"},
    {"-.-", "K"},    {".-..", "L"},   {"--", "M"},     {"-.", "N"},      {"---", "O"},
    {".--.", "P"},   {"--.-", "Q"},   {".-.", "R"},    {"...", "S"},     {"-", "T"},
    {"..-", "U"},    {"...-", "V"},   {".--", "W"},    {"-..-", "X"},    {"-.--", "Y"},
    {"--..", "Z"},   {"-----", "0"},  {".----", "1"},  {"..---", "2"},   {"...--", "3"},
    {"....-", "4"},  {".....", "5"},  {"-....", "6"},  {"--...", "7"},   {"---..", "8"},
    {"----.", "9"},  {"----", "c"},   {".-.-.-", "."}, {"--..--", ","},  {"---...", ":"},
    {"-.-.-.", ";"}, {"..--..", "?"}, {"-.-.--", "!"}, {"-....-", "-"},  {"..--.-", "_"},
    {"-.--.", "("},  {"-.--.-", ")"}, {".----.", "'"}, {"-...-", "="},   {".-.-.", "+"},
    {"-..-.", "/"},  {".--.-.", "@"}, {".-...", "&"},  {".-..-.", "\""}, {"...-..-", "$"},
    {".-.-", "Ä"},   {"---.", "Ö"},   {"..--", "Ü"},   {"...--..", "ß"}, {".--.-", "À"},
    {".--.-", "Å"},  {".-..-", "È"},  {"--.--", "Ñ"},
}};

// Rows 26 to 35 are the digits. For example, '7' is row 26 + 7 = 33, "--...".
constexpr size_t kDigitRows = 26;
// The search starts after the digits, at row 36.
constexpr size_t kOtherRows = 36;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string morse_code(const std::string& character) {
  if (character.size() == 1) {
    const char c = character[0];
    // For example, 'C' is row 2, "-.-.".
    if (c >= 'A' && c <= 'Z') return std::string(kMorseTable[static_cast<size_t>(c - 'A')].code);
    if (c >= '0' && c <= '9')
      return std::string(kMorseTable[kDigitRows + static_cast<size_t>(c - '0')].code);
  }
  std::string_view code;
  for (size_t row = kOtherRows; row < kMorseTable.size(); ++row)
    if (kMorseTable[row].character == character) code = kMorseTable[row].code;
  return std::string(code);
}

size_t utf8_char_length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  size_t length;
  unsigned char min_second = 0x80, max_second = 0xBF;  // excludes overlong and surrogate forms
  // The lead byte decides the expected length. Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a
  // sequence and count as single bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Under the UTF-8 rules, these bounds on the second byte reject overlong encodings after 0xE0
    // and 0xF0, surrogates after 0xED, and values beyond the Unicode range after 0xF4.
    if (lead == 0xE0) min_second = 0xA0;
    if (lead == 0xED) max_second = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min_second = 0x90;
    if (lead == 0xF4) max_second = 0x8F;
  } else {
    return 1;
  }
  // A sequence cut short by the end of the text counts as one byte, so no read goes past the
  // string.
  if (at + length > text.size()) return 1;
  if (byte(1) < min_second || byte(1) > max_second) return 1;
  for (size_t i = 2; i < length; ++i)
    if (!continuation(byte(i))) return 1;
  return length;
}

}  // namespace pinwork::devices
