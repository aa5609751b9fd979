/*
 * Builds JSON as text. json_string quotes and escapes a string. JsonObject appends "key":value
 * pairs to one string, separated by commas, in the order they are added. json_array joins texts
 * that are already JSON. Values handed to add_json and json_array go in unchecked.
 */
#include "json.hpp"

#include <cstdio>

namespace pinwork::cli {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

JsonObject& JsonObject::add_json(const std::string& key, const std::string& json) {
  // A comma goes only between fields: the first add gives "\"a\":1" and the second appends
  // ",\"b\":2".
  if (!fields_.empty()) fields_ += ',';
  fields_ += json_string(key) + ':' + json;
  return *this;
}

JsonObject& JsonObject::add(const std::string& key, const std::string& value) {
  return add_json(key, json_string(value));
}

JsonObject& JsonObject::add(const std::string& key, const char* value) {
  return add(key, std::string(value));
}

JsonObject& JsonObject::add(const std::string& key, int64_t value) {
  return add_json(key, std::to_string(value));
}

JsonObject& JsonObject::add_bool(const std::string& key, bool value) {
  // The literal true or false goes in unquoted, as JSON text.
  return add_json(key, value ? "true" : "false");
}

JsonObject& JsonObject::add_null(const std::string& key) { return add_json(key, "null"); }

std::string json_array(const std::vector<std::string>& items) {
  std::string out = "[";
  // A comma goes before every item but the first; no items give "[]".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + ']';
}

}  // namespace pinwork::cli
