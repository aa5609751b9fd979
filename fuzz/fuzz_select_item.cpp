// Field selection over arbitrary text, delimiter and quote.
#include <pinwork/pinwork.hpp>

#include "fuzz_check.hpp"

using namespace pinwork;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: delimiter length (0..3); second: quote length (0..1); then the parts.
  size_t delim_len = data[0] % 4, quote_len = data[1] % 2;
  if (size < 2 + delim_len + quote_len) return 0;
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  std::string delim(bytes, delim_len);
  std::string quote(bytes + delim_len, quote_len);
  std::string text(bytes + delim_len + quote_len, size - 2 - delim_len - quote_len);

  const uint32_t count = Item_Count(text, delim, quote);
  FUZZ_CHECK(Select_Item(text, delim, quote, 0) == std::to_string(count));
  FUZZ_CHECK(text.empty() == (count == 0));
  FUZZ_CHECK(Select_Item(text, delim, quote, static_cast<int32_t>(count) + 1).empty());

  // Without quoting, a one-character delimiter that no case folding can touch splits
  // the text into fields that join back into it.
  const bool plain_delim = delim.size() == 1 && !std::isalpha(static_cast<unsigned char>(delim[0]));
  if (quote.empty() && plain_delim && count <= 64) {
    std::string joined;
    for (uint32_t i = 1; i <= count; ++i) {
      if (i > 1) joined += delim;
      joined += Select_Item(text, delim, quote, static_cast<int32_t>(i));
    }
    FUZZ_CHECK(joined == text);
  }
  return 0;
}
