/*
 * Table-driven checks of the library's text helpers: field selection with delimiters and quotes,
 * number-to-text and text-to-number conversion with their prefixes and limits, padding, case
 * changes, printable escapes, character filtering, XOR checksums, overlapping byte moves,
 * day-based time differences and list printing. Table rows run under SCOPED_TRACE with their
 * inputs, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <pinwork/pinwork.hpp>

namespace pinwork {
namespace {

// An index of 0 or below returns the field count as decimal text; 1 upward returns that field, or
// empty past the last one.
struct SelectCase {
  std::string text, delim, quote;
  int32_t index;
  std::string expected;
};

TEST(SelectItem, Fields) {
  std::string every_high_code;
  // Puts every byte from 143 through 254 into the text once, for the case that expects the
  // delimiter to split nothing.
  for (int code = 143; code <= 254; ++code) every_high_code += static_cast<char>(code);
  const SelectCase cases[] = {
      {"a,b,c", ",", "", 1, "a"},
      {"a,b,c", ",", "", 2, "b"},
      {"a,b,c", ",", "", 3, "c"},
      {"a,b,c", ",", "", 4, ""},
      {"a,b,c", ",", "", 0, "3"},
      {"a,b,c", ",", "", -1, "3"},
      {"", ",", "", 0, "0"},
      {"", ",", "", 1, ""},
      {"a,b,", ",", "", 0, "3"},  // a trailing delimiter makes an empty last field
      {"a,b,", ",", "", 3, ""},
      {",", ",", "", 0, "2"},
      {",,x", ",", "", 3, "x"},
      {"/dev/ttyAMA0@115200", "@", "", 1, "/dev/ttyAMA0"},
      {"/dev/ttyAMA0@115200", "@", "", 2, "115200"},
      {"/dev/ttyAMA0", "@", "", 2, ""},
      // quoted fields keep their delimiters and lose their quotes
      {"a,\"b,c\",d", ",", "\"", 2, "b,c"},
      {"a,\"b,c\",d", ",", "\"", 3, "d"},
      {"a,\"b,c\",d", ",", "\"", 0, "3"},
      {"a,\"b,c", ",", "\"", 0, "2"},  // an unclosed quote runs to the end
      {"a,\"b,c", ",", "\"", 2, "b,c"},
      {"x\\\",y\",z", ",", "\"", 0, "2"},  // a backslash does not protect a quote
      {"a,\"b,c\",d", ",", "", 2, "\"b"},  // no quote given: quotes are plain text
      // several-character delimiters and quotes act as one character
      {"a::b", "::", "", 2, "b"},
      {"a::b", "::", "", 0, "2"},
      {"a::b::c", "::", "", 3, "c"},
      {"a:b::c", "::", "", 1, "a:b"},
      {"k::'x::y'::z", "::", "'", 2, "x::y"},
      {"a,<<b,c<<,d", ",", "<<", 2, "b,c"},
      {"\x8f::b", "::", "", 1, "\x8f"},             // the stand-in avoids codes the text uses
      {every_high_code + "::x", "::", "", 0, "1"},  // no free stand-in: no split
      // letters match in either case
      {"aXbxc", "x", "", 0, "3"},
      {"aXbxc", "x", "", 2, "b"},
      {"aQb,cqd", ",", "q", 1, "ab,cd"},
      {"aQb,cqd", ",", "q", 0, "1"},
      // an empty delimiter splits nothing
      {"a,b", "", "", 0, "1"},
      {"a,b", "", "", 1, "a,b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.delim + " | " + c.quote + " | " + std::to_string(c.index));
    EXPECT_EQ(Select_Item(c.text, c.delim, c.quote, c.index), c.expected);
  }
}

TEST(SelectItem, ItemCount) {
  // Counts fields the way index 0 does: empty text has none, a trailing delimiter adds an empty
  // field, and a quoted delimiter does not split.
  EXPECT_EQ(Item_Count("", ";", ""), 0u);
  EXPECT_EQ(Item_Count("a", ";", ""), 1u);
  EXPECT_EQ(Item_Count("a;", ";", ""), 2u);
  EXPECT_EQ(Item_Count("a;'b;c';d", ";", "'"), 3u);
}

TEST(Format, NumbersToText) {
  // The width is a minimum filled with leading spaces. Longer numbers are never cut, and width 255
  // pads 5 to 255 characters.
  EXPECT_EQ(Num2Str(-7, 3), " -7");
  EXPECT_EQ(Num2Str(12345, 3), "12345");
  EXPECT_EQ(Num2Str(0, 0), "0");
  EXPECT_EQ(Num2Str(INT32_MIN, 0), "-2147483648");
  EXPECT_EQ(Num2Str(5, 255), std::string(254, ' ') + "5");
  EXPECT_EQ(UNum2Str(UINT32_MAX, 12), "  4294967295");
  EXPECT_EQ(UNum2Str(7, 0), "7");

  // Pads with zeros to the width in digits and never truncates: width 1 still gives FF, and the
  // 64-bit maximum keeps all 16 digits despite width 8.
  EXPECT_EQ(Num2Hex(255, 2), "FF");
  EXPECT_EQ(Num2Hex(255, 4), "00FF");
  EXPECT_EQ(Num2Hex(255, 1), "FF");
  EXPECT_EQ(Num2Hex(10, 2), "0A");
  EXPECT_EQ(Num2Hex(0, 0), "0");
  EXPECT_EQ(Num2Hex(0, 8), "00000000");
  EXPECT_EQ(Num2Hex(UINT64_MAX, 8), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Num2Hex(0xABCDEF, 255), std::string(249, '0') + "ABCDEF");

  EXPECT_EQ(Bytes2Hex(""), "");
  // Two upper-case digits per byte, NUL included, which is why the input is built with an explicit
  // length of 4.
  EXPECT_EQ(Bytes2Hex(std::string("\x00\xff\x10\x0a", 4)), "00FF100A");

  // At least two digits; wider values are kept whole.
  EXPECT_EQ(Num2Dec2(0), "00");
  EXPECT_EQ(Num2Dec2(9), "09");
  EXPECT_EQ(Num2Dec2(10), "10");
  EXPECT_EQ(Num2Dec2(65535), "65535");

  EXPECT_EQ(Bool2Bin(true) + Bool2Bin(false), "10");
  EXPECT_EQ(Bool2LVL(true) + Bool2LVL(false), "HL");
  EXPECT_EQ(Bool2Str(true) + Bool2Str(false), "TRUEFALSE");
}

struct ConvertCase {
  std::string text;
  bool ok;
  int64_t value;
};

TEST(Format, Str2UNum) {
  // Prefixes 0x, 0X and $ mean hex, % binary and & octal, so &17 is 15 and &8 fails. Leading
  // spaces and one + are allowed. A minus sign, trailing or inner blanks, a leading tab, values
  // above 4294967295 and texts over 255 characters all fail.
  const ConvertCase cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"$1f", true, 31},
      {"%101", true, 5},
      {"&17", true, 15},
      {"   42", true, 42},
      {"+7", true, 7},
      {"4294967295", true, 4294967295},
      {"$FFFFFFFF", true, 4294967295},
      {"000000000000000000000000000001", true, 1},
      {std::string(255, '0'), true, 0},
      {std::string(256, '0'), false, 0},
      {"4294967296", false, 0},
      {"99999999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"-1", false, 0},
      {"-0", false, 0},
      {"12abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"%102", false, 0},
      {"&8", false, 0},
      {"42 ", false, 0},
      {"\t42", false, 0},
      {"4 2", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // value is reset for each case and checked only on success, so what a failed conversion leaves
    // in it is not tested.
    uint32_t value = 0;
    EXPECT_EQ(Str2UNum(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(Format, Str2Num) {
  // The minus goes before any prefix, and the range is INT32_MIN to INT32_MAX. $80000000 fails
  // while -$80000000 gives INT32_MIN, so the limit is checked with the sign applied.
  const ConvertCase cases[] = {
      {"-7", true, -7},
      {"  -5", true, -5},
      {"+5", true, 5},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"$7FFFFFFF", true, INT32_MAX},
      {"-0x10", true, -16},
      {"-$80000000", true, INT32_MIN},
      {"-%11", true, -3},
      {"-&10", true, -8},
      {"$"
       "a01041",
       true, 0xa01041},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$80000000", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"- 5", false, 0},
      {"5-", false, 0},
      {"$-5", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    int32_t value = 0;
    EXPECT_EQ(Str2Num(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(Format, TextHelpers) {
  // Longer text is cut to its first characters in both modes; the flag only decides which side
  // gets the padding when the text is shorter.
  EXPECT_EQ(FixWidth("abcdef", 3, false), "abc");
  EXPECT_EQ(FixWidth("abcdef", 3, true), "abc");
  EXPECT_EQ(FixWidth("ab", 4, false), "ab  ");
  EXPECT_EQ(FixWidth("ab", 4, true), "  ab");
  EXPECT_EQ(FixWidth("ab", 0, true), "");
  EXPECT_EQ(FixWidth("", 2, false), "  ");
  EXPECT_EQ(FixWidth(std::string(300, 'x'), 255, false), std::string(255, 'x'));

  // Only ASCII letters change case; bytes above 127 and the punctuation next to the letter ranges
  // stay as they are.
  EXPECT_EQ(Upper("azAZ09 \xe4{"), "AZAZ09 \xe4{");
  EXPECT_EQ(Lower("azAZ09 \xc4@["), "azaz09 \xc4@[");

  // A control code below 32 becomes a caret plus the character 64 higher: '\r' (13) becomes ^M
  // (77), and 31 becomes ^_ (95). Space, DEL and high bytes pass unchanged.
  EXPECT_EQ(CharPrintable('\r'), "^M");
  EXPECT_EQ(CharPrintable('\0'), "^@");
  EXPECT_EQ(CharPrintable('\x1f'), "^_");
  EXPECT_EQ(CharPrintable(' '), " ");
  EXPECT_EQ(CharPrintable('\x7f'), "\x7f");
  EXPECT_EQ(CharPrintable('\xc8'), "\xc8");
  EXPECT_EQ(StrPrintable(std::string("a\tb\r\n\0", 6)), "a^Ib^M^J^@");
  EXPECT_EQ(StrPrintable(""), "");

  // Keeps only the characters found in the set. An empty set keeps everything, and a repeated set
  // character changes nothing.
  EXPECT_EQ(FilterChars("1x0y1", "01"), "101");
  EXPECT_EQ(FilterChars("1x0y1", ""), "1x0y1");
  EXPECT_EQ(FilterChars("a1b", "11"), "11");
  EXPECT_EQ(FilterChars("abc", "xyz"), "");

  // XOR of every byte: 1^2^4 = 7, two equal bytes cancel, and 0xFF^0x0F = 0xF0.
  EXPECT_EQ(XORChecksum(""), 0);
  EXPECT_EQ(XORChecksum("\x01\x02\x04"), 7);
  EXPECT_EQ(XORChecksum("AA"), 0);
  EXPECT_EQ(XORChecksum("\xff\x0f"), 0xf0);
}

TEST(Format, MoveBytesHandlesOverlapAndNonPositiveCounts) {
  char buffer[] = "abcdef";
  // The overlapping copy behaves like memmove: copying forward onto itself turns abcdef into
  // ababcd, and copying backward gives abcdcd.
  MoveBytes(buffer, buffer + 2, 4);
  EXPECT_STREQ(buffer, "ababcd");
  MoveBytes(buffer + 2, buffer, 4);
  EXPECT_STREQ(buffer, "abcdcd");
  MoveBytes("zz", buffer, 0);
  MoveBytes("zz", buffer, -1);
  EXPECT_STREQ(buffer, "abcdcd");

  char target[] = "......";
  // Three bytes from offset 1 of the source land at offset 2 of the target, which gives ..123.
  MoveBytesAt("012345", target, 3, 1, 2);
  EXPECT_STREQ(target, "..123.");
}

TEST(Format, TimeDifferences) {
  // DateTime counts days, so 1.0 apart is 86400000 ms. TimeSign gives 1 for equal times.
  const DateTime b = 45000.5;
  EXPECT_EQ(TimeSign(b, b), 1);
  EXPECT_EQ(TimeSign(b + 1e-9, b), 1);
  EXPECT_EQ(TimeSign(b - 1e-9, b), -1);
  EXPECT_EQ(MillisBetween(b, b), 0);
  EXPECT_EQ(MillisBetween(1.0, 0.0), 86400000);
  EXPECT_EQ(MillisBetween(0.0, 1.0), -86400000);
  // Days are not exact in binary; whole milliseconds must not lose one to rounding.
  for (int64_t ms : {1, 3, 1500, 59999, 3600001}) {
    // 1 ms is 1/86400000 of a day; after the round trip through a day fraction, the difference
    // must come back as exactly ms in both directions.
    const DateTime a = b + static_cast<double>(ms) / 86400000.0;
    EXPECT_EQ(MillisBetween(a, b), ms);
    EXPECT_EQ(MillisBetween(b, a), -ms);
  }
}

TEST(Format, ShowStringListWritesEveryLine) {
  ::testing::internal::CaptureStdout();
  // Each string prints on its own line, an empty string as a blank line, and an empty list prints
  // nothing.
  ShowStringList({"a", "", "b c"});
  ShowStringList({});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\n\nb c\n");
}

}  // namespace
}  // namespace pinwork
