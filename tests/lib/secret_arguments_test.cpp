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
      // (The AI commands' bodies may refuse a well-formed value in their own words.)
      if (std::string(command) == "set_prefs" || answer.error().starts_with("invalid args")) {
        EXPECT_EQ(answer.error(), "invalid args `" + key + "` for command `" + command +
                                      "`: the value could not be read (details withheld: it "
                                      "may hold a secret)");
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

}  // namespace
}  // namespace pt
