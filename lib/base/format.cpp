/*
 * Text and number helpers: numbered fields of delimited, optionally quoted text; integers with
 * leading blanks, a sign and a $, 0x, % or & radix prefix; padded decimal and hex; ASCII case;
 * caret notation; byte filtering, checksums and moves; millisecond differences of DateTime values.
 * Select_Item swaps multi-character delimiters and quotes for unused single bytes, scans once and
 * swaps back. Str2Num and Str2UNum share parse_integer, which hands the digits to parse_digits
 * with a limit per sign.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"

namespace pinwork {

namespace {

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equal_ci(const std::string& text, size_t at, const std::string& pattern) {
  if (at + pattern.size() > text.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (upper_ascii(text[at + i]) != upper_ascii(pattern[i])) return false;
  return true;
}

std::string replace_all_ci(const std::string& text, const std::string& from,
                           const std::string& to) {
  // An empty pattern would match at every position without advancing, so the text comes back as
  // is.
  if (from.empty()) return text;
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Matches are taken left to right without overlap: replacing 0x in 0X10x2 with $ gives $1$2.
    if (equal_ci(text, i, from)) {
      result += to;
      i += from.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

// A one-character stand-in for a multi-character separator: the first code from 143
// to 254 that the text does not use (and that differs from `taken`).
std::string working_char(const std::string& given, const std::string& text,
                         const std::string& taken) {
  if (given.size() <= 1) return given;
  std::array<bool, 256> used{};
  for (unsigned char c : text) used[c] = true;
  for (int code = 143; code <= 254; ++code) {
    std::string candidate(1, static_cast<char>(code));
    if (!used[code] && candidate != taken) return candidate;
  }
  // No candidate is free: the multi-character text stays, and Select_Item treats it as never
  // matching.
  return given;
}

std::string replace_all(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  for (size_t at = 0;;) {
    size_t found = text.find(from, at);
    if (found == std::string::npos) return result + text.substr(at);
    result += text.substr(at, found - at) + to;
    at = found + from.size();
  }
}

std::string pad_left(std::string text, size_t width, char fill) {
  if (text.size() < width) text.insert(0, width - text.size(), fill);
  return text;
}

// Digits of one radix after its prefix; false on an empty run or a foreign character.
bool parse_digits(const std::string& text, size_t at, unsigned radix, uint64_t limit,
                  uint64_t& value) {
  if (at >= text.size()) return false;
  value = 0;
  for (size_t i = at; i < text.size(); ++i) {
    char c = upper_ascii(text[i]);
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // A hex letter in a decimal run, or 8 and 9 in an octal one, fails here: &19 is rejected.
    if (digit >= radix) return false;
    value = value * radix + digit;
    // Checked per digit, so with limits of at most 2^32 the value never wraps before rejection.
    if (value > limit) return false;
  }
  return true;
}

// The shared integer syntax of Str2Num and Str2UNum: blanks, sign, radix prefix, digits.
bool parse_integer(const std::string& original, bool allow_minus, uint64_t positive_limit,
                   uint64_t negative_limit, bool& negative, uint64_t& magnitude) {
  if (original.empty() || original.size() > 255) return false;
  // Every 0x, in any case, becomes $: 0x1F parses as 31, but 10x2 turns into 1$2 and fails.
  std::string text = replace_all_ci(original, "0x", "$");
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  negative = false;
  if (at < text.size() && (text[at] == '+' || (allow_minus && text[at] == '-'))) {
    negative = text[at] == '-';
    ++at;
  }
  unsigned radix = 10;
  if (at < text.size()) {
    switch (text[at]) {
      case '$':
        radix = 16;
        ++at;
        break;
      case '%':
        radix = 2;
        ++at;
        break;
      case '&':
        radix = 8;
        ++at;
        break;
      default: break;
    }
  }
  return parse_digits(text, at, radix, negative ? negative_limit : positive_limit, magnitude);
}

}  // namespace

std::string Select_Item(const std::string& text, const std::string& delim, const std::string& quote,
                        int32_t index) {
  const bool quoting = !quote.empty();
  const std::string work_delim = working_char(delim, text, "");
  const std::string work_quote = working_char(quote, text, work_delim);
  const std::string work =
      replace_all_ci(replace_all_ci(text, delim, work_delim), quote, work_quote);
  // A working character is a stand-in; when the text used every candidate code the
  // multi-character text itself is kept, and no single character can match it.
  const bool delim_is_char = work_delim.size() == 1;
  const bool quote_is_char = work_quote.size() == 1;

  // An empty text has no fields; otherwise each delimiter outside quotes starts the next one,
  // counted from 1.
  int32_t field = text.empty() ? 0 : 1;
  bool inside = false;
  std::string result;
  for (char c : work) {
    // Quote characters toggle the quoted state and are copied into the field; they are stripped
    // after the scan.
    if (quoting && quote_is_char && c == work_quote[0]) inside = !inside;
    const bool is_delim = delim_is_char && c == work_delim[0];
    if (is_delim && !inside) ++field;
    // Worked case: text a,'b,c',d with delimiter comma, quote ' and index 2 collects 'b,c' (the
    // comma inside quotes stays), stops at the third field, and returns b,c.
    if (field == index && (!is_delim || inside)) result += c;
    // Index 0 or below scans the whole text to count fields, returned as a decimal string: 3 for
    // the text above.
    if (index > 0 && field > index) break;
  }
  if (index <= 0) return std::to_string(field);
  result = replace_all_ci(result, work_delim, delim);
  if (quoting) result = replace_all(result, work_quote, "");
  return result;
}

uint32_t Item_Count(const std::string& text, const std::string& delim, const std::string& quote) {
  if (text.empty()) return 0;
  uint32_t count = 0;
  return Str2UNum(Select_Item(text, delim, quote, 0), count) ? count : 0;
}

std::string Num2Str(int32_t value, uint8_t width) {
  // Width pads with blanks on the left and never cuts: Num2Str(-5, 4) gives two blanks then -5.
  return pad_left(std::to_string(value), width, ' ');
}

std::string UNum2Str(uint32_t value, uint8_t width) {
  return pad_left(std::to_string(value), width, ' ');
}

std::string Num2Hex(uint64_t value, uint8_t digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  // Uppercase, zero-padded to digits; longer values keep every digit.
  return pad_left(text, digits, '0');
}

std::string Bytes2Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::string Num2Dec2(uint16_t value) { return pad_left(std::to_string(value), 2, '0'); }

std::string Bool2Bin(bool value) { return value ? "1" : "0"; }

std::string Bool2LVL(bool value) { return value ? "H" : "L"; }

std::string Bool2Str(bool value) { return value ? "TRUE" : "FALSE"; }

bool Str2UNum(const std::string& text, uint32_t& value) {
  bool negative;
  uint64_t magnitude;
  // No minus is taken: -1 fails at the - as a foreign digit.
  if (!parse_integer(text, false, std::numeric_limits<uint32_t>::max(), 0, negative, magnitude))
    return false;
  value = static_cast<uint32_t>(magnitude);
  return true;
}

bool Str2Num(const std::string& text, int32_t& value) {
  bool negative;
  uint64_t magnitude;
  // The negative limit is one higher, so -2147483648 parses.
  if (!parse_integer(text, true, std::numeric_limits<int32_t>::max(),
                     uint64_t{std::numeric_limits<int32_t>::max()} + 1, negative, magnitude))
    return false;
  // Negating in 64 bits keeps 2147483648 from overflowing before the cast to int32_t.
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                        : static_cast<int64_t>(magnitude));
  return true;
}

std::string FixWidth(const std::string& text, uint16_t width, bool right_align) {
  std::string cut = text.substr(0, width);
  // cut is at most width long, so the fill never wraps: FixWidth(abcdef, 3, false) gives abc,
  // FixWidth(ab, 4, true) two blanks then ab.
  std::string fill(width - cut.size(), ' ');
  return right_align ? fill + cut : cut + fill;
}

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = upper_ascii(c);
  return result;
}

std::string Lower(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return result;
}

std::string CharPrintable(char c) {
  // Bytes from 32 up, DEL and those above 127 included, stay as they are; control codes become a
  // caret and the code XOR 64: 1 gives ^A.
  if (static_cast<unsigned char>(c) >= 32) return std::string(1, c);
  return std::string{'^', static_cast<char>(c ^ 64)};
}

std::string StrPrintable(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) result += CharPrintable(c);
  return result;
}

std::string FilterChars(const std::string& text, const std::string& allowed) {
  if (allowed.empty()) return text;
  std::array<int, 256> times{};
  // Each byte of text is repeated as often as it occurs in allowed, and dropped when absent: text
  // abc with allowed aab gives aab.
  for (unsigned char c : allowed) ++times[c];
  std::string result;
  for (char c : text) result.append(static_cast<size_t>(times[static_cast<unsigned char>(c)]), c);
  return result;
}

uint8_t XORChecksum(const std::string& text) {
  uint8_t sum = 0;
  for (unsigned char c : text) sum ^= c;
  return sum;
}

void ShowStringList(const StringList& lines) {
  for (const auto& line : lines) base::print_line(line);
}

void MoveBytes(const void* source, void* destination, int32_t count) {
  // memmove, so the ranges may overlap; a count of zero or less copies nothing.
  if (count > 0) std::memmove(destination, source, static_cast<size_t>(count));
}

void MoveBytesAt(const void* source, void* destination, int32_t count, int32_t source_offset,
                 int32_t destination_offset) {
  MoveBytes(static_cast<const char*>(source) + source_offset,
            static_cast<char*>(destination) + destination_offset, count);
}

int32_t TimeSign(DateTime a, DateTime b) { return a >= b ? 1 : -1; }

int64_t MillisBetween(DateTime a, DateTime b) {
  // A date-time of today carries about 1e-11 days of rounding, so a fixed 2.2e-16 would
  // turn 2 ms into 1; the allowance grows with the operands (the fixed one near day 0).
  const double allowance = 2.2204460493e-16 * std::max({1.0, std::fabs(a), std::fabs(b)}) * 2;
  // The sign is applied after truncating the magnitude, so both directions round toward zero
  // alike: 1.5 ms either way gives 1 or -1.
  double millis = (std::fabs(a - b) + allowance) * 86400000.0;
  return TimeSign(a, b) * static_cast<int64_t>(std::trunc(millis));
}

}  // namespace pinwork
