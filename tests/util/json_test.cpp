#include "util/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pt {
namespace {

TEST(ProgressValue, ShortestRoundTripForms) {
  struct Case {
    float in;
    const char* out;
  } cases[] = {
      {0.0f, "0.0"}, {1.0f, "1.0"}, {1.0f / 3.0f, "0.33333334"}, {0.5f, "0.5"}, {0.25f, "0.25"},
      {std::nanf(""), "null"}, {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact(progress_value(c.in)), c.out) << c.in;
}

TEST(JsonWriter, PrettyHasTwoSpacesAndNoFinalBreak) {
  Json v = Json::object();
  v["b"] = 1;
  v["a"] = Json::array();
  v["c"] = "中文\u0001";
  EXPECT_EQ(to_pretty(v), "{\n  \"b\": 1,\n  \"a\": [],\n  \"c\": \"中文\\u0001\"\n}");
  EXPECT_EQ(to_compact(sorted(v)), "{\"a\":[],\"b\":1,\"c\":\"中文\\u0001\"}");
}

TEST(JsonReader, RefusesDuplicatesAndKeepsIntegers) {
  auto dup = parse_json(R"({"a":{"x":1,"x":2}})");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate field `x`");
  EXPECT_EQ(dup.error().top_key, "a");

  ParseOptions top;
  top.allow_duplicate_top_keys = true;
  auto last = parse_json(R"({"a":1,"a":2})", top);
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)["a"], 2);

  auto nums = parse_json(R"([30, 30.0, -1])");
  ASSERT_TRUE(nums);
  EXPECT_TRUE((*nums)[0].is_number_integer());
  EXPECT_TRUE((*nums)[1].is_number_float());

  EXPECT_FALSE(parse_json("{} x"));
  EXPECT_FALSE(parse_json(std::string(300, '[') + std::string(300, ']')));
}

}  // namespace
}  // namespace pt
