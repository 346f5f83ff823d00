/*
 * Tests the rules that decide which AI provider is used and whether its settings are acceptable.
 * The checks build on each other: the Ollama address rule is also part of the general validation,
 * and selection passes over providers whose settings are incomplete. Configurations are written as
 * id, name, base URL, key and model, in that order. Most tests are tables of inputs with the exact
 * message or choice expected, so a change to a user-visible text shows up here too.
 */
#include "ai/ai_provider_selection.hpp"

#include <gtest/gtest.h>

#include "lib/prefs.hpp"

namespace pt {
namespace {

constexpr const char* kHostText = "Ollama 请求只允许发往 localhost/127.0.0.1:11434";
constexpr const char* kSchemeText = "Ollama 只允许使用 http://localhost:11434/v1";

TEST(OllamaBaseUrlTest, OnlyTheLocalEndpointPasses) {
  struct Case {
    const char* url;
    const char* error;  // nullptr: passes
  } cases[] = {
      {"http://localhost:11434/v1", nullptr},
      {"http://localhost:11434/v1/", nullptr},
      {"http://localhost:11434", nullptr},
      {"http://localhost:11434/", nullptr},
      {"http://127.0.0.1:11434/v1", nullptr},
      {"http://LOCALHOST:11434/v1", nullptr},
      {"HTTP://localhost:11434/v1", nullptr},
      {"  http://localhost:11434/v1\u3000", nullptr},
      {"http://localhost:11434/v1?x=1#f", nullptr},
      {"http://127.1:11434/v1", nullptr},
      {"http://user@localhost:11434/v1", nullptr},
      {"http://localhost:11434/x/../v1", nullptr},
      {"http://localhost/v1", kHostText},
      {"http://localhost:80/v1", kHostText},
      {"http://localhost:11434/api", kHostText},
      {"http://localhost:11434/v1/chat", kHostText},
      {"http://example.com:11434/v1", kHostText},
      {"http://localhost.:11434/v1", kHostText},
      {"http://[::1]:11434/v1", kHostText},
      {"http://evil.com@localhost.evil.com:11434/v1", kHostText},
      {"https://localhost:11434/v1", kSchemeText},
      {"localhost:11434", kSchemeText},
      {"127.0.0.1:11434", "Ollama API 地址无效"},
      {"http://localhost:99999/v1", "Ollama API 地址无效"},
      {"http://localhost:11a/v1", "Ollama API 地址无效"},
      {"http:///v1", kHostText},
      {"http://:11434/v1", "Ollama API 地址无效"},
      {"http://1.2.3.4.5/v1", "Ollama API 地址无效"},
      {"   ", "Ollama API 地址不能为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = check_ollama_base_url({"ollama", "Ollama", c.url, "ollama", "m"});
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    } else {
      EXPECT_TRUE(r) << r.error();
    }
  }
  // Only the exact id is bound to the rule.
  EXPECT_TRUE(check_ollama_base_url({"Ollama", "x", "https://example.com", "k", "m"}));
}

TEST(ValidateAiProviderTest, FirstMissingFieldWins) {
  EXPECT_EQ(validate_ai_provider({"openai", "", " ", "k", "m"}).error(), "请先填写 API 地址");
  EXPECT_EQ(validate_ai_provider({"openai", "", "u", "\u3000", ""}).error(), "请先填写 API Key");
  EXPECT_EQ(validate_ai_provider({"openai", "", "u", "k", " "}).error(), "请先选择或填写模型");
  // With nothing missing, the Ollama rule still applies to this id. Other ids are not held to it:
  // the next line passes with "u" as its address.
  EXPECT_EQ(validate_ai_provider({"ollama", "", "http://x/v1", "k", "m"}).error(), kHostText);
  EXPECT_TRUE(validate_ai_provider({"openai", "", "u", "k", "m"}));
}

// A Gemini domain wins even over the id "claude", and an Anthropic domain wins over "openai". With
// an empty address the id alone decides.
TEST(AiProviderKindTest, IdThenDomainGeminiFirst) {
  EXPECT_EQ(ai_provider_kind({"gemini", "", "", "", ""}), AiProviderKind::Gemini);
  EXPECT_EQ(
      ai_provider_kind({"claude", "", "https://generativelanguage.googleapis.com/v1beta", "", ""}),
      AiProviderKind::Gemini);
  EXPECT_EQ(ai_provider_kind({"openai", "", "https://api.anthropic.com/v1", "", ""}),
            AiProviderKind::Anthropic);
  EXPECT_EQ(ai_provider_kind({"claude", "", "", "", ""}), AiProviderKind::Anthropic);
  // The domain is compared with its case, so the upper-case host is not recognised and the
  // provider counts as OpenAI-compatible.
  EXPECT_EQ(ai_provider_kind({"openai", "", "https://API.ANTHROPIC.COM/v1", "", ""}),
            AiProviderKind::OpenAiCompatible);
  EXPECT_EQ(ai_provider_kind({"ollama", "", kLocalOllamaBaseUrl, "", ""}),
            AiProviderKind::OpenAiCompatible);
}

TEST(SelectAiProviderTest, SelectedThenOllamaThenFirstUsable) {
  const AiProviderConfig ollama_ready{"ollama", "Ollama", kLocalOllamaBaseUrl, "ollama", "llama3"};
  // A provider without a model, or with a key of blanks as below, is listed but not usable.
  const AiProviderConfig ollama_no_model{"ollama", "Ollama", kLocalOllamaBaseUrl, "ollama", ""};
  const AiProviderConfig openai_ready{"openai", "OpenAI", "https://x/v1", "k", "gpt"};
  const AiProviderConfig openai_no_key{"openai", "OpenAI", "https://x/v1", " ", "gpt"};
  const AiProviderConfig claude_ready{"claude", "Claude", "https://y/v1", "k", "c"};
  // The model is compared as well because two entries may share an id. In the repeated openai case
  // the selected lookup stops at the first entry, which has no key. Ollama has no model, so the
  // scan for any usable provider then reaches the second openai entry with the model gpt.
  struct Case {
    const char* name;
    std::vector<AiProviderConfig> list;
    std::string selected;
    std::optional<std::string> expected_id;
    std::string expected_model;
  } cases[] = {
      {"selected usable", {ollama_ready, openai_ready}, "openai", "openai", "gpt"},
      {"selected unusable falls to ollama",
       {openai_no_key, ollama_ready},
       "openai",
       "ollama",
       "llama3"},
      {"unknown selection falls to ollama",
       {openai_ready, ollama_ready},
       "nope",
       "ollama",
       "llama3"},
      {"then first usable",
       {ollama_no_model, openai_no_key, claude_ready},
       "openai",
       "claude",
       "c"},
      {"only the first matching id is looked at",
       {openai_no_key, ollama_no_model, openai_ready},
       "openai",
       "openai",
       "gpt"},
      {"nothing usable", {ollama_no_model, openai_no_key}, "ollama", std::nullopt, ""},
      {"empty list", {}, "ollama", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs prefs = default_prefs();
    // Replaces the default providers completely, so that none of them can be chosen in place of
    // the ones in the table.
    prefs.aiProviders = c.list;
    prefs.selectedAiProviderId = c.selected;
    auto chosen = select_ai_provider(prefs);
    // Stops here on a mismatch, since the expected id is dereferenced below when a provider was
    // chosen.
    ASSERT_EQ(chosen.has_value(), c.expected_id.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->id, *c.expected_id);
      EXPECT_EQ(chosen->model, c.expected_model);
    }
  }
}

}  // namespace
}  // namespace pt
