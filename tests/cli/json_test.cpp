// The --json writer: escapes and nesting, checked as exact text.
#include "json.hpp"

#include <gtest/gtest.h>

using namespace pinwork::cli;

namespace {

TEST(CliJson, StringsEscapeQuotesBackslashesAndControls) {
  // The length arguments keep the trailing NUL in the input. A constructor from a bare literal
  // would stop before it.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("nul\0", 4), "\"nul\\u0000\""},
      {"\xc3\xa9", "\"\xc3\xa9\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(json_string(text), json);
}

TEST(CliJson, ObjectsKeepTheirFieldOrderAndNest) {
  // The inner object's text and "1" reach json_array as finished JSON, so they are placed in the
  // array as they are, without quotes.
  const std::string inner = JsonObject().add("name", "x").add_null("none").text();
  const std::string text = JsonObject()
                               .add("n", int64_t{-5})
                               .add_bool("yes", true)
                               .add_json("list", json_array({inner, "1"}))
                               .add_json("empty", json_array({}))
                               .text();
  // Fields come out in the order they were added, and an empty array prints as [].
  EXPECT_EQ(text, R"({"n":-5,"yes":true,"list":[{"name":"x","none":null},1],"empty":[]})");
}

}  // namespace
