/*
 * Checks how a settings record is written as compact JSON, read back from JSON, and completed with
 * the built-in AI providers. The cases work on values in memory and share only the JSON fragment
 * below, so they can run in any order. Reading and merging are tested apart: the reader fills in
 * absent members or answers with an error text, while the merge repairs the provider list and the
 * selected id. Texts are compared whole, so a changed default, member order or wording fails here.
 */
#include "lib/prefs.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

// Has no surrounding braces, so a test can append more members before it closes the object.
constexpr const char* kRequired =
    R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":7,"excludedPaths":["~/a"],"excludedApps":[])";

TEST(PrefsTest, DefaultsWriteInDeclarationOrder) {
  EXPECT_EQ(
      to_compact(prefs_to_json(default_prefs())),
      R"({"weeklyAutoScan":false,"notifyLowDisk":true,"keepHistoryDays":30,"excludedPaths":[],"excludedApps":[],"cleanWhitelistPaths":[],"appSortKey":"size","aiProviders":[)"
      R"({"id":"ollama","name":"Ollama","baseUrl":"http://localhost:11434/v1","apiKey":"ollama","model":""},)"
      R"({"id":"openai","name":"OpenAI","baseUrl":"https://api.openai.com/v1","apiKey":"","model":""},)"
      R"({"id":"claude","name":"Claude","baseUrl":"https://api.anthropic.com/v1","apiKey":"","model":""},)"
      R"({"id":"gemini","name":"Gemini","baseUrl":"https://generativelanguage.googleapis.com/v1beta","apiKey":"","model":""},)"
      R"({"id":"deepseek","name":"DeepSeek","baseUrl":"https://api.deepseek.com/v1","apiKey":"","model":""},)"
      R"({"id":"custom","name":"自定义 OpenAI 兼容","baseUrl":"","apiKey":"","model":""}],"selectedAiProviderId":"ollama"})");
}

TEST(PrefsTest, ReaderFillsDefaultsOnlyForAbsentMembers) {
  auto prefs =
      read_prefs(*parse_json_text(std::string("{") + kRequired + R"(,"unknown":{"x":1}})"));
  ASSERT_TRUE(prefs) << prefs.error();
  // The input differs from the defaults here (true against false, 7 days against 30), so a reader
  // that ignored it would fail.
  EXPECT_TRUE(prefs->weeklyAutoScan);
  EXPECT_EQ(prefs->keepHistoryDays, 7);
  EXPECT_EQ(prefs->excludedPaths, std::vector<std::string>{"~/a"});
  EXPECT_TRUE(prefs->cleanWhitelistPaths.empty());
  EXPECT_EQ(prefs->appSortKey, "size");
  EXPECT_EQ(prefs->aiProviders, default_ai_providers());
  EXPECT_EQ(prefs->selectedAiProviderId, "ollama");
}

TEST(PrefsTest, ReaderRefusesInvalidRecordsWithItsTexts) {
  // 70000 is above the u16 limit of 65535 and -1 is below zero, so both are refused by value; 30.0
  // is refused by type although it is whole. The `[1]` case lacks other required members too, yet
  // the bad element is what gets reported.
  struct Case {
    std::string members;
    const char* error;
  } cases[] = {
      {R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":7,"excludedPaths":[])",
       "missing field `excludedApps`"},
      {R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":70000,"excludedPaths":[],"excludedApps":[])",
       "invalid value: integer `70000`, expected u16"},
      {R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":-1,"excludedPaths":[],"excludedApps":[])",
       "invalid value: integer `-1`, expected u16"},
      {R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":3.5,"excludedPaths":[],"excludedApps":[])",
       "invalid type: floating point `3.5`, expected u16"},
      {R"("weeklyAutoScan":true,"notifyLowDisk":false,"keepHistoryDays":30.0,"excludedPaths":[],"excludedApps":[])",
       "invalid type: floating point `30.0`, expected u16"},
      {std::string(kRequired) + R"(,"cleanWhitelistPaths":null)",
       "invalid type: null, expected a sequence"},
      {std::string(kRequired) + R"(,"excludedApps":[])", "duplicate field `excludedApps`"},
      {R"("excludedPaths":[1])", "invalid type: integer `1`, expected a string"},
      {std::string(kRequired) + R"(,"aiProviders":[["a","b","c","d"]])",
       "invalid length 4, expected struct AiProviderConfig with 5 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // Built by hand so a repeated member reaches the reader.
    Json value = Json::object();
    auto parsed = parse_json("{" + c.members + "}", {.allow_duplicate_top_keys = true});
    if (parsed) value = *parsed;
    auto prefs = read_prefs(value);
    if (std::string(c.error).starts_with("duplicate")) {
      // The strict parser refuses the repeated member before the reader sees it.
      auto strict = parse_json("{" + c.members + "}");
      ASSERT_FALSE(strict);
      EXPECT_EQ(strict.error().message, c.error);
      continue;
    }
    ASSERT_FALSE(prefs);
    EXPECT_EQ(prefs.error(), c.error);
  }
  // An array cannot stand for the whole record, whereas the four-element provider above is refused
  // for its length, not for being an array.
  EXPECT_EQ(read_prefs(Json::array()).error(), "invalid type: sequence, expected struct Prefs");
}

TEST(PrefsTest, MergeAppendsBuiltinsForcesOllamaAndChecksTheSelection) {
  Prefs prefs = default_prefs();
  // Two ids appear twice to show that the merge keeps duplicates and the given order. Five entries
  // are given and four built-in ids are absent, so nine come out, the added ones last.
  prefs.aiProviders = {{"openai", "Mine", "u", "k", "gpt"},
                       {"ollama", "X", "http://example:1/v1", "k", "llama3"},
                       {"weird", "W", "", "", ""},
                       {"openai", "Dup", "", "", ""},
                       {"ollama", "Second", "http://other", "k2", ""}};
  // The leading space makes this a different id: the merge does not trim it, so the selection
  // falls back to "ollama".
  prefs.selectedAiProviderId = " openai";
  Prefs merged = merge_default_providers(prefs);
  std::vector<std::string> ids;
  for (const auto& p : merged.aiProviders) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"openai", "ollama", "weird", "openai", "ollama",
                                           "claude", "gemini", "deepseek", "custom"}));
  // Of the given entry only the model "llama3" survives; name, address and key are set back to the
  // local ones.
  EXPECT_EQ(merged.aiProviders[1],
            (AiProviderConfig{"ollama", "Ollama", kLocalOllamaBaseUrl, "ollama", "llama3"}));
  EXPECT_EQ(merged.aiProviders[4].name, "Second");  // only the first "ollama" entry
  EXPECT_EQ(merged.aiProviders[0].name, "Mine");
  EXPECT_EQ(merged.selectedAiProviderId, "ollama");

  for (const char* selected : {"", "   ", "gone", "OpenAI"}) {
    Prefs p = default_prefs();
    p.selectedAiProviderId = selected;
    EXPECT_EQ(merge_default_providers(p).selectedAiProviderId, "ollama") << selected;
  }
  // A selection that matches an entry exactly is kept, so the fallback is not unconditional.
  Prefs keep = default_prefs();
  keep.selectedAiProviderId = "openai";
  EXPECT_EQ(merge_default_providers(keep).selectedAiProviderId, "openai");

  // The one given entry stays first although "custom" is last among the defaults; the five absent
  // ones follow, which makes six with "ollama" at index 1.
  Prefs none;
  none.aiProviders = {{"custom", "c", "", "", ""}};
  auto appended = merge_default_providers(none).aiProviders;
  ASSERT_EQ(appended.size(), 6u);
  EXPECT_EQ(appended[1].id, "ollama");
}

}  // namespace
}  // namespace pt
