// Preferences through the browser server, as the page uses them: keys go to the Secret
// Service and never into prefs.json; invalid records are refused and leave the file.
#include <gtest/gtest.h>

#include "lib/prefs.hpp"
#include "support/keyring_session.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::ServeProcess;

// Sends whole preference records to the server and compares its answers with what is on disk.
// prefs_with() starts from the defaults, so a case differs from them only in the fields it edits.
// The first test saves a good record and then requires each bad one to leave the file byte for
// byte as it was; the second follows an API key into the Secret Service and back through
// get_prefs. The file is also read directly, since an answer alone cannot show what was written.
const char* kPrefsFile = "Library/Application Support/com.varlo.pellacor/prefs.json";

Json prefs_with(const std::function<void(Json&)>& edit) {
  Json j = prefs_to_json(default_prefs());
  edit(j);
  return j;
}

TEST(ServePrefsTest, InvalidRecordsAreRefusedAndPrefsJsonIsKept) {
  test::TempHome home;
  // No Secret Service answers here: key reads stay blank, and nothing real is asked.
  ServeProcess serve(
      {.home = home.home(),
       .env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus"}}});
  Json saved = serve.invoke("set_prefs", {{"prefs", prefs_with([](Json& j) {
                                             j["keepHistoryDays"] = 12;
                                             j["excludedPaths"] = {"~/Keep"};
                                           })}});
  ASSERT_EQ(saved["ok"], true) << saved;
  std::string before = *read_file(home.path(kPrefsFile));

  std::string duplicate = to_compact(Json{{"prefs", prefs_to_json(default_prefs())}});
  // A Json object cannot hold a key twice, so the second field is put into the text by hand, and
  // the cases are sent as text with invoke_text().
  duplicate.insert(duplicate.find("\"keepHistoryDays\""), "\"keepHistoryDays\":31,");
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {to_compact(Json{{"prefs", prefs_with([](Json& j) { j["keepHistoryDays"] = 70000; })}}),
       "invalid args `prefs` for command `set_prefs`: the value could not be read (details "
       "withheld: "
       "it may hold a secret)"},
      {duplicate,
       "invalid args `prefs` for command `set_prefs`: duplicate field `keepHistoryDays`"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          // One provider written as an array of four strings, where five elements
                          // are expected; the message gives the count but none of the values.
                          j["aiProviders"] = Json::array({Json::array({"a", "b", "c", "d"})});
                        })}}),
       "invalid args `prefs` for command `set_prefs`: invalid length 4, expected struct "
       "AiProviderConfig with 5 elements"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          // Here the strings themselves stand where providers belong. The message
                          // withholds the details, as such a string might be a key.
                          j["aiProviders"] = Json::array({"a", "b", "c", "d"});
                        })}}),
       "invalid args `prefs` for command `set_prefs`: the value could not be read (details "
       "withheld: "
       "it may hold a secret)"},
      {to_compact(Json{{"prefs", prefs_with([](Json& j) {
                          // The record is readable; what fails is storing the key, as no Secret
                          // Service answers on this bus. The old file must be kept in this case
                          // too.
                          j["aiProviders"][1]["apiKey"] = "sk-no-service";
                        })}}),
       "Keychain 写入失败: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Json answer = serve.invoke_text("set_prefs", c.body);
    ASSERT_EQ(answer["ok"], false);
    std::string error = answer["error"];
    // Only the start is compared, since the keychain text goes on with a cause that is not fixed
    // here.
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(*read_file(home.path(kPrefsFile)), before);
  }
  // Asks the server as well as the file, so a refused record that lingered in memory would show.
  Json got = serve.invoke("get_prefs", Json::object());
  EXPECT_EQ(got["value"]["keepHistoryDays"], 12);
  EXPECT_EQ(got["value"]["excludedPaths"], Json::array({"~/Keep"}));
}

TEST(KeyringTest, ServeStoresTheKeyInTheSecretServiceNotInPrefsJson) {
  PELLACOR_REQUIRE_KEYRING();
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  Json saved = serve.invoke("set_prefs", {{"prefs", prefs_with([](Json& j) {
                                             // The blanks tell the two sides apart: the Secret
                                             // Service holds the key exactly as given, while
                                             // get_prefs answers it trimmed.
                                             j["aiProviders"][1]["apiKey"] = "  sk-test  ";
                                             j["aiProviders"][1]["model"] = "gpt-4o-mini";
                                           })}});
  ASSERT_EQ(saved["ok"], true) << saved;
  // The answer to the save already has the key blanked, just like the file.
  EXPECT_EQ(saved["value"]["aiProviders"][1]["apiKey"], "");

  std::string file = *read_file(home.path(kPrefsFile));
  EXPECT_EQ(file.find("sk-test"), std::string::npos);
  Json stored = *parse_json_text(file);
  EXPECT_EQ(stored["aiProviders"][1]["apiKey"], "");
  // Not every apiKey is blanked in the file: this provider's value "ollama" stays there.
  EXPECT_EQ(stored["aiProviders"][0]["apiKey"], "ollama");
  EXPECT_EQ(test::secret_tool_lookup("com.varlo.pellacor.ai.openai"), "  sk-test  ");

  Json got = serve.invoke("get_prefs", Json::object());
  ASSERT_EQ(got["ok"], true);
  EXPECT_EQ(got["value"]["aiProviders"][1]["apiKey"], "sk-test");
  EXPECT_EQ(got["value"]["aiProviders"][1]["model"], "gpt-4o-mini");
  // A provider with no stored key reads as blank, not as an error.
  EXPECT_EQ(got["value"]["aiProviders"][2]["apiKey"], "");
}

}  // namespace
}  // namespace pt
