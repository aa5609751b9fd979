/*
 * Cuts text into lines at LF, CR or CRLF, each of which ends one line.
 */
#include "base/split_lines.hpp"

namespace pinwork::base {

StringList split_lines(const std::string& text) {
  StringList lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // Skipping the LF of a CRLF keeps "a\r\nb" at two lines, not three.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Text ending in a line end adds no empty last line, so "a\n" gives one line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace pinwork::base
