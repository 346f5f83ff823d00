// Commands whose arguments carry an API key never echo their input in an argument
// error; every other command keeps the reader's reason.
#include <gtest/gtest.h>

#include "lib/dispatcher.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"

namespace pt {
namespace {

using test::TempHome;
using test::TestContext;

TEST(SecretArguments, ErrorsNeverQuoteTheInput) {
  TempHome home;
  TestContext t;
  const std::string secret = "sk-live-0123456789SECRET";
  // Bodies around the command's own argument ("KEY").
  const std::string bodies[] = {
      // Cut short: the JSON reader's text ends in "last read: '...'" with the key in it.
      R"({"KEY":{"aiProviders":[{"apiKey":")" + secret,
      R"({"KEY":{"apiKey":")" + secret + R"(",})",
      R"({"KEY":")" + secret + R"("})",
      R"({"KEY":{"aiProviders":[")" + secret + R"("]}})",
      R"({"KEY":[")" + secret + R"(",1,2,3,4,5]})",
      "\"" + secret + "\"",
  };
  for (const char* command : {"set_prefs", "test_ai_provider", "fetch_ai_models"}) {
    const std::string key = std::string(command) == "set_prefs" ? "prefs" : "provider";
    for (std::string body : bodies) {
      if (auto at = body.find("KEY"); at != std::string::npos) body.replace(at, 3, key);
      SCOPED_TRACE(std::string(command) + " " + body);
      auto answer = t.call_text(command, body);
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().find("sk-live"), std::string::npos) << answer.error();
      // A whole provider record skips "aiProviders" and names its first missing member,
      // which quotes nothing of the input.
      const bool provider_without_members = std::string(command) != "set_prefs" &&
                                            body.find(R"({"aiProviders":[")") != std::string::npos;
      const std::string reason = provider_without_members
                                     ? "missing field `id`"
                                     : "the value could not be read (details withheld: it "
                                       "may hold a secret)";
      // (The AI commands' bodies may refuse a well-formed value in their own words.)
      if (std::string(command) == "set_prefs" || answer.error().starts_with("invalid args")) {
        EXPECT_EQ(answer.error(),
                  "invalid args `" + key + "` for command `" + command + "`: " + reason);
      }
    }
    // Naming a missing argument quotes nothing, so that text stays.
    auto missing = t.call_text(command, "{}");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "invalid args `" + key + "` for command `" + command +
                                   "`: command " + command + " missing required key " + key);
  }
  // Any other command still shows the reader's reason.
  auto other = t.call_text("cancel_scan", R"({"scanId":"sk-live-x)");
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().find("last read"), std::string::npos) << other.error();
}

// Reasons that name one of the records' own members, or count elements, quote nothing
// the caller wrote: those commands show them as every other command does. A name the
// caller made up, a wrong type and a wrong value stay withheld.
TEST(SecretArguments, ReasonsThatQuoteNoInputAreShown) {
  TempHome home;
  TestContext t;
  const std::string withheld =
      "the value could not be read (details withheld: it may hold a secret)";
  const std::string provider = R"("id":"openai","name":"OpenAI","baseUrl":"http://127.0.0.1:9/v1")";
  const std::string prefs_head =
      R"("weeklyAutoScan":true,"notifyLowDisk":true,"keepHistoryDays":30)";
  struct Case {
    const char* command;
    std::string args;
    std::string reason;
  } cases[] = {
      {"set_prefs", R"({"prefs":{)" + prefs_head + R"(,"excludedPaths":[]}})",
       "missing field `excludedApps`"},
      {"set_prefs", R"({"prefs":{"notifyLowDisk":true}})", "missing field `weeklyAutoScan`"},
      {"set_prefs", R"({"prefs":{"weeklyAutoScan":true,"weeklyAutoScan":false}})",
       "duplicate field `weeklyAutoScan`"},
      {"set_prefs",
       R"({"prefs":{)" + prefs_head + R"(,"excludedPaths":[],"excludedApps":[],"aiProviders":[{)" +
           provider + R"(,"apiKey":"sk-live-0123456789SECRET"}]}})",
       "missing field `model`"},
      {"set_prefs",
       R"({"prefs":{"aiProviders":[{"apiKey":"sk-live-0123456789SECRET","apiKey":"x"}]}})",
       "duplicate field `apiKey`"},
      {"test_ai_provider",
       R"({"provider":{)" + provider + R"(,"apiKey":"sk-live-0123456789SECRET"}})",
       "missing field `model`"},
      {"fetch_ai_models", R"({"provider":["openai","OpenAI","http://127.0.0.1:9/v1"]})",
       "invalid length 3, expected struct AiProviderConfig with 5 elements"},
      // Withheld: they quote the input.
      {"set_prefs", R"({"prefs":{"sk-live-0123456789SECRET":1,"sk-live-0123456789SECRET":2}})",
       withheld},
      {"set_prefs", R"({"prefs":{"weeklyAutoScan":"sk-live-0123456789SECRET"}})", withheld},
      {"set_prefs", R"({"prefs":{"keepHistoryDays":70000}})", withheld},
      {"test_ai_provider", R"({"provider":{"apiKey":sk-live-0123456789SECRET}})", withheld},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string key = std::string(c.command) == "set_prefs" ? "prefs" : "provider";
    auto answer = t.call_text(c.command, c.args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "invalid args `" + key + "` for command `" + c.command + "`: " + c.reason);
  }
}

}  // namespace
}  // namespace pt
