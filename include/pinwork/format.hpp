#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

/// Field index (from 1) of text split at delim, honouring quote; index <= 0 gives the field count.
PINWORK_API std::string Select_Item(const std::string& text, const std::string& delim,
                                    const std::string& quote, int32_t index);
/// Number of fields of text (0 for an empty text).
PINWORK_API uint32_t Item_Count(const std::string& text, const std::string& delim,
                                const std::string& quote);

/// Decimal, padded on the left with blanks to at least width characters.
PINWORK_API std::string Num2Str(int32_t value, uint8_t width = 0);
/// Unsigned decimal, padded on the left with blanks to at least width characters.
PINWORK_API std::string UNum2Str(uint32_t value, uint8_t width = 0);
/// Upper-case hexadecimal, zero-padded to at least digits digits, no prefix.
PINWORK_API std::string Num2Hex(uint64_t value, uint8_t digits);
/// Every byte as two hexadecimal digits.
PINWORK_API std::string Bytes2Hex(const std::string& bytes);
/// Decimal with at least two digits.
PINWORK_API std::string Num2Dec2(uint16_t value);
/// "1" or "0".
PINWORK_API std::string Bool2Bin(bool value);
/// "H" or "L".
PINWORK_API std::string Bool2LVL(bool value);
/// "TRUE" or "FALSE".
PINWORK_API std::string Bool2Str(bool value);

/// Converts the whole text (decimal, 0x/$ hex, % binary, & octal); false on any failure.
PINWORK_API bool Str2UNum(const std::string& text, uint32_t& value);
/// Signed form of Str2UNum.
PINWORK_API bool Str2Num(const std::string& text, int32_t& value);

/// Exactly width characters: cut, then padded on the right (or left when right_align).
PINWORK_API std::string FixWidth(const std::string& text, uint16_t width, bool right_align);
/// ASCII letters to upper case; other bytes unchanged.
PINWORK_API std::string Upper(const std::string& text);
/// ASCII letters to lower case; other bytes unchanged.
PINWORK_API std::string Lower(const std::string& text);
/// The character itself from code 32 on, otherwise "^" and the character XOR 64.
PINWORK_API std::string CharPrintable(char c);
/// CharPrintable of every character.
PINWORK_API std::string StrPrintable(const std::string& text);
/// The characters of text that occur in allowed, once per occurrence in allowed.
PINWORK_API std::string FilterChars(const std::string& text, const std::string& allowed);
/// XOR of all character codes.
PINWORK_API uint8_t XORChecksum(const std::string& text);
/// Writes every line to standard output.
PINWORK_API void ShowStringList(const StringList& lines);
/// Copies count bytes (overlap-safe) when count is positive.
PINWORK_API void MoveBytes(const void* source, void* destination, int32_t count);
/// MoveBytes from source + source_offset to destination + destination_offset.
PINWORK_API void MoveBytesAt(const void* source, void* destination, int32_t count,
                             int32_t source_offset, int32_t destination_offset);
/// +1 when a is not earlier than b, otherwise -1.
PINWORK_API int32_t TimeSign(DateTime a, DateTime b);
/// Signed whole milliseconds from b to a.
PINWORK_API int64_t MillisBetween(DateTime a, DateTime b);

}  // namespace pinwork
