#pragma once

#include <string>

namespace pinwork::devices {

// The Morse code of one character of upper-cased text: an ASCII byte or a whole
// UTF-8 sequence. Empty when the character has no code.
std::string morse_code(const std::string& character);

// Length of the character that starts at text[at]: a complete, well-formed UTF-8
// sequence, or 1 for an ASCII byte and for any byte that does not start one.
size_t utf8_char_length(const std::string& text, size_t at);

}  // namespace pinwork::devices
