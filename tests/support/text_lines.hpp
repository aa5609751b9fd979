#pragma once

// Texts the library writes, taken apart into lines and log entries.

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pinwork::testing_support {

// The "YYYY-MM-DD hh:mm:ss" stamp that opens every log line, as a regular expression.
inline const std::string kLogStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Log lines without their "YYYY-MM-DD hh:mm:ss TAG " prefix.
inline std::vector<std::string> log_texts(const std::string& text) {
  std::vector<std::string> texts;
  for (const auto& line : lines_of(text))
    texts.push_back(line.size() > 24 ? line.substr(24) : line);
  return texts;
}

// Log lines with the first level tag of each kept and every "date time TAG " prefix
// removed (pieces written with LOG_Write carry their own).
inline std::vector<std::string> log_lines(const std::string& text) {
  static const std::regex prefix(kLogStamp + " (...) ");
  std::vector<std::string> lines;
  for (const auto& line : lines_of(text)) {
    std::smatch first;
    std::string tag = std::regex_search(line, first, prefix) ? first[1].str() + " " : "";
    lines.push_back(tag + std::regex_replace(line, prefix, ""));
  }
  return lines;
}

}  // namespace pinwork::testing_support
