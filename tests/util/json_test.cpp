/*
 * Pins the exact bytes of the JSON writers and the input that the reader refuses. Values are built
 * as Json, rendered with to_compact or to_pretty and compared with literal text.
 * compact_from_pretty is held to to_compact, so both routes to the compact form must agree.
 */
#include "util/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pt {
namespace {

// Digits are the fewest that read back as the same float: 0.1f gives 0.1, not the longer digits of
// its double value. Whole numbers keep ".0", and NaN and the infinities become null because JSON
// has no number for them.
TEST(ProgressValue, ShortestRoundTripForms) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {0.5f, "0.5"},
      {0.25f, "0.25"},
      {1e-5f, "0.00001"},
      {1e-6f, "1e-6"},
      {1.5e-7f, "1.5e-7"},
      {std::nanf(""), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact(progress_value(c.in)), c.out) << c.in;
}

TEST(ProgressValue, OtherMembersStillWritten) {
  Json payload = Json::object();
  payload["progress"] = progress_value(std::nanf(""));
  payload["phase"] = "完成";
  EXPECT_EQ(to_compact(payload), R"({"progress":null,"phase":"完成"})");
}

// Floating-point values keep a mark of their type, so 100.0 does not turn into 100, while integers
// are written in full over the signed and unsigned 64-bit ranges.
TEST(JsonWriter, NumbersInShortestForm) {
  struct Case {
    Json in;
    const char* out;
  } cases[] = {
      {Json(100.0), "100.0"},
      {Json(12.5), "12.5"},
      {Json(1e20), "1e20"},
      {Json(1.5e300), "1.5e300"},
      {Json(0.00001), "0.00001"},
      {Json(-3), "-3"},
      {Json(18446744073709551615ULL), "18446744073709551615"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Json(0), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact(c.in), c.out);
}

// Quotes, backslashes and bytes below 0x20 are escaped, but 0x7f and valid UTF-8 pass through. One
// row appends "c" separately because "\x02c" in a literal would be read as the single escape 0x2c.
TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"/ \x7f é", "\"/ \x7f é\""},
      {"bad \xff", "\"bad \xEF\xBF\xBD\""},
      // Escapes first, last and side by side, between plain runs.
      {"\"", R"("\"")"},
      {"end\\", R"("end\\")"},
      {std::string("a\n\nb\x02") + "c", R"("a\n\nb\u0002c")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact(Json(c.in)), c.out);
}

TEST(JsonWriter, PrettyHasTwoSpacesAndNoFinalBreak) {
  Json v = Json::object();
  v["b"] = 1;
  v["a"] = Json::array();
  v["c"] = "中文\u0001";
  EXPECT_EQ(to_pretty(v), "{\n  \"b\": 1,\n  \"a\": [],\n  \"c\": \"中文\\u0001\"\n}");
  // to_pretty kept the order of insertion b, a, c, and only sorted() changes it.
  EXPECT_EQ(to_compact(sorted(v)), "{\"a\":[],\"b\":1,\"c\":\"中文\\u0001\"}");

  Json nested = Json::object();
  nested["list"] = Json::array({"x", "y"});
  nested["empty"] = Json::object();
  EXPECT_EQ(to_pretty(nested), "{\n  \"list\": [\n    \"x\",\n    \"y\"\n  ],\n  \"empty\": {}\n}");
}

// The compact text taken from the pretty one is the compact rendering itself, however
// the strings hold spaces, line breaks, quotes and backslashes.
TEST(JsonWriter, CompactFromPrettyIsTheCompactText) {
  Json tricky = Json::object();
  tricky["name"] = "a b  c";
  tricky["lines"] = "x\n  y\r\n";
  tricky["quotes"] = "say \"hi\": [1, 2]";
  tricky["slashes"] = "C:\\dir\\ \\\"";
  // The lone backslash is written as two, right before the closing quote. Taking that quote for an
  // escaped one would run past the end of the string.
  tricky["key with space"] = Json::array({" ", "\\", "", Json::object(), Json::array()});
  tricky["numbers"] = Json::array({0, -1, 2.5, 18446744073709551615ULL, nullptr, true});
  tricky["nested"] = Json::object({{"deep", Json::array({Json::object({{"k", "v w"}})})}});
  tricky["bad"] = "\xff end";
  tricky["中文 名"] = "值\t值";
  for (const Json& value : {tricky, Json::array(), Json::object(), Json("just text"), Json(3)})
    EXPECT_EQ(compact_from_pretty(to_pretty(value)), to_compact(value)) << to_pretty(value);
}

// Capitals come first in byte order: "Z" is 0x5A and "a" is 0x61. The object inside "Zeta" is
// sorted as well.
TEST(JsonWriter, RuntimeObjectsSortKeysByBytes) {
  Json v = Json::object();
  v["scanId"] = "s";
  v["aggressive"] = true;
  v["Zeta"] = Json::object({{"b", 1}, {"a", 2}});
  v["categoryCount"] = 6;
  EXPECT_EQ(to_compact(sorted(v)),
            R"({"Zeta":{"a":2,"b":1},"aggressive":true,"categoryCount":6,"scanId":"s"})");
}

TEST(JsonReader, RefusesDuplicatesAndKeepsIntegers) {
  auto dup = parse_json(R"({"a":{"x":1,"x":2}})");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate field `x`");
  // The message names the repeated key x, while top_key names the outermost member that holds it.
  EXPECT_EQ(dup.error().top_key, "a");

  ParseOptions top;
  // With this option a repeated top-level key is accepted and the last value wins, here 2.
  top.allow_duplicate_top_keys = true;
  auto last = parse_json(R"({"a":1,"a":2})", top);
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)["a"], 2);

  auto nums = parse_json(R"([30, 30.0, -1])");
  ASSERT_TRUE(nums);
  EXPECT_TRUE((*nums)[0].is_number_integer());
  EXPECT_TRUE((*nums)[1].is_number_float());

  EXPECT_FALSE(parse_json("{} x"));
  // The brackets are balanced, so it is the depth of 300 that is refused.
  EXPECT_FALSE(parse_json(std::string(300, '[') + std::string(300, ']')));
}

}  // namespace
}  // namespace pt
