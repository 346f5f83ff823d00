/*
 * Checks that an API key is masked both as written and percent-encoded, and that a base URL is
 * reduced to scheme, host, port and path before it is logged.
 */
#include "ai/ai_key_redaction.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(AiKeyRedactionTest, EveryFormOfTheKeyIsReplaced) {
  AiProviderConfig p{"openai", "O", "", " sk-TEST/KEY+1 \n", "m"};
  // The configured key has blanks and a newline around it, so it must be trimmed to match at all.
  // Slash and plus are also found as %2F and %2B.
  EXPECT_EQ(redact_api_key("a sk-TEST/KEY+1 b sk-TEST%2FKEY%2B1 c", p), "a *** b *** c");
  // Short keys and the Ollama placeholder would hit ordinary words.
  EXPECT_EQ(redact_api_key("use ollama abc", {"ollama", "", "", "ollama", ""}), "use ollama abc");
  EXPECT_EQ(redact_api_key("abc abc", {"x", "", "", "abc", ""}), "abc abc");
}

TEST(AiKeyRedactionTest, LoggedBaseUrlsLoseUserQueryAndFragment) {
  // User info ends at the last @ before the path, so a@b@host leaves host, while an @ inside the
  // path stays.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" https://user:pw@api.example.com/v1?key=s#f ", "https://api.example.com/v1"},
      {"http://a@b@host:8080/x", "http://host:8080/x"},
      {"https://host/v1/a@b", "https://host/v1/a@b"},
      {"host:1/v1?key=1", "host:1/v1"},
      {"https://u:p@host", "https://host"},
  };
  for (const auto& c : cases) EXPECT_EQ(loggable_base_url(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pt
