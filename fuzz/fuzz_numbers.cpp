// Text-to-number conversion: arbitrary text never misbehaves, and numbers written by
// the formatting helpers read back unchanged.
#include <cstring>
#include <pinwork/pinwork.hpp>

#include "fuzz_check.hpp"

using namespace pinwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int32_t signed_value;
  uint32_t unsigned_value;
  bool signed_ok = Str2Num(text, signed_value);
  bool unsigned_ok = Str2UNum(text, unsigned_value);
  if (text.empty() || text.size() > 255) FUZZ_CHECK(!signed_ok && !unsigned_ok);
  // Any text both accept without a sign names the same number.
  if (signed_ok && unsigned_ok && signed_value >= 0)
    FUZZ_CHECK(static_cast<uint32_t>(signed_value) == unsigned_value);

  if (size >= 4) {
    int32_t value;
    std::memcpy(&value, data, 4);
    int32_t back;
    FUZZ_CHECK(Str2Num(Num2Str(value, data[0]), back) && back == value);
    uint32_t uvalue = static_cast<uint32_t>(value), uback;
    FUZZ_CHECK(Str2UNum(UNum2Str(uvalue), uback) && uback == uvalue);
    FUZZ_CHECK(Str2UNum("0x" + Num2Hex(uvalue, 8), uback) && uback == uvalue);
    FUZZ_CHECK(Str2UNum("$" + Lower(Num2Hex(uvalue, 1)), uback) && uback == uvalue);
  }
  return 0;
}
