#pragma once

// A small JSON writer for --json: objects and arrays built up as text, in the order the
// fields are added.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwork::cli {

/// The text as a JSON string, quotes included: quote, backslash and control characters
/// escaped; other bytes (UTF-8 included) kept.
std::string json_string(const std::string& text);

class JsonObject {
 public:
  JsonObject& add(const std::string& key, const std::string& value);
  JsonObject& add(const std::string& key, const char* value);
  JsonObject& add(const std::string& key, int64_t value);
  JsonObject& add_bool(const std::string& key, bool value);
  JsonObject& add_null(const std::string& key);
  /// Adds a value that is JSON text already (an object or array written here).
  JsonObject& add_json(const std::string& key, const std::string& json);
  std::string text() const { return "{" + fields_ + "}"; }

 private:
  std::string fields_;
};

/// The JSON texts as one array.
std::string json_array(const std::vector<std::string>& items);

}  // namespace pinwork::cli
