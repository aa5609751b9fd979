// The text helpers keep their shape on arbitrary bytes.
#include <pinwork/pinwork.hpp>

#include "fuzz_check.hpp"

using namespace pinwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // The width is data[0] as its low byte plus the two low bits of data[1] as bits 8 and 9, so it
  // runs from 0 to 1023; for example, bytes 0x10 and 0x07 give 16 | 3 << 8 = 784.
  const uint16_t width = static_cast<uint16_t>(data[0] | (data[1] & 3) << 8);
  // The set takes data[2] % 8 bytes, cut to what follows the three header bytes, and all remaining
  // bytes form the text.
  const size_t set_len = std::min<size_t>(data[2] % 8, size - 3);
  const char* bytes = reinterpret_cast<const char*>(data) + 3;
  std::string set(bytes, set_len);
  std::string text(bytes + set_len, size - 3 - set_len);

  for (bool right : {false, true}) {
    std::string fixed = FixWidth(text, width, right);
    FUZZ_CHECK(fixed.size() == width);
    std::string kept = text.substr(0, width);
    // Whichever side is padded, the first width characters of text must appear unchanged inside
    // the result.
    FUZZ_CHECK(fixed.find(kept) != std::string::npos);
  }

  std::string filtered = FilterChars(text, set);
  if (set.empty()) {
    FUZZ_CHECK(filtered == text);
  } else {
    for (char c : filtered) FUZZ_CHECK(set.find(c) != std::string::npos);
  }

  std::string printable = StrPrintable(text);
  size_t controls = 0;
  for (unsigned char c : text) controls += c < 32;
  // Each byte below 32 prints as a caret plus one character, so the length grows by exactly one
  // per such byte.
  FUZZ_CHECK(printable.size() == text.size() + controls);
  for (unsigned char c : printable) FUZZ_CHECK(c >= 32);
  return 0;
}
