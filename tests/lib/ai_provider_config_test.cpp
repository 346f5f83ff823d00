/*
 * Checks how AI provider records are read from JSON and written back. A table of texts goes
 * through parse_json_text and read_ai_provider_config, and each row expects either one fixed
 * record or one error. The list reader and the writer are then checked on their own. Error texts
 * are compared whole, so a change in their wording fails here.
 */
#include "lib/ai_provider_config.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

struct ReadCase {
  const char* json;
  const char* error;  // nullptr: reads
};

TEST(AiProviderConfigTest, ReadsObjectsAndFiveTextArraysWithTheReaderTexts) {
  // Unknown keys are ignored, and the first missing field in field order is the one named. A wrong
  // type is reported before missing fields, as with id 5. Arrays fail with two different texts:
  // too short names the struct, too long speaks of the surplus elements.
  const ReadCase cases[] = {
      {R"({"id":"a","name":"b","baseUrl":"c","apiKey":"d","model":"e","extra":[1]})", nullptr},
      {R"(["a","b","c","d","e"])", nullptr},
      {R"({"id":"a","name":"b","baseUrl":"c","apiKey":"d"})", "missing field `model`"},
      {R"({"model":"e"})", "missing field `id`"},
      {R"({"id":5,"name":"b"})", "invalid type: integer `5`, expected a string"},
      {R"({"id":"a","name":"b","baseUrl":"c","apiKey":null,"model":"e"})",
       "invalid type: null, expected a string"},
      {R"(["a","b","c","d"])",
       "invalid length 4, expected struct AiProviderConfig with 5 elements"},
      {R"(["a","b","c","d","e","f"])", "invalid length 6, expected fewer elements in array"},
      {R"(["a","b",3,"d","e"])", "invalid type: integer `3`, expected a string"},
      {R"("openai")", "invalid type: string \"openai\", expected struct AiProviderConfig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The parse result is used unchecked, so every text in the table must be valid JSON, even
    // where the record is wrong.
    auto r = read_ai_provider_config(*parse_json_text(c.json));
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, (AiProviderConfig{"a", "b", "c", "d", "e"}));
    }
  }
}

TEST(AiProviderConfigTest, ListNeedsAnArrayAndStopsAtTheFirstBadElement) {
  auto not_array = read_ai_provider_configs(*parse_json_text(R"({"id":"a"})"));
  ASSERT_FALSE(not_array);
  EXPECT_EQ(not_array.error(), "invalid type: map, expected a sequence");
  // The third element is wrong too, but would say "missing field `id`". The length error of the
  // second shows that reading ended there.
  auto bad = read_ai_provider_configs(*parse_json_text(R"([["a","b","c","d","e"],["x"],{}])"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid length 1, expected struct AiProviderConfig with 5 elements");
}

TEST(AiProviderConfigTest, WritesObjectsInFieldOrder) {
  EXPECT_EQ(to_compact(ai_provider_config_to_json({"i", "n", "u", "k", "m"})),
            R"({"id":"i","name":"n","baseUrl":"u","apiKey":"k","model":"m"})");
}

}  // namespace
}  // namespace pt
