/*
 * Drives the set_prefs and get_prefs commands against a temporary home and an in-memory key store,
 * then checks the answer, the file, the key store and the cache against each other. A save moves
 * non-blank API keys into the key store and writes the file with those keys blanked; a load fills
 * blank keys back in from the store. When the file cannot be read, get_prefs falls back to the
 * cached copy of the last save. Several tests therefore save once through the command before they
 * damage the file or make the key store fail.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "support/command_context.hpp"
#include "support/memory_key_store.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::call_command;
using test::MemoryKeyStore;

class PrefsCommandsTest : public ::testing::Test {
 protected:
  test::TempHome home;
  // Shared with the context, so a test can make the store fail or count its calls after the
  // context has been built.
  std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
  AppContext ctx = test::make_command_context(keys);
  const std::string prefs_rel = "Library/Application Support/com.varlo.pellacor/prefs.json";

  std::string prefs_file() const { return home.path(prefs_rel); }
  // Needs the file to exist, because the result of the read is dereferenced unchecked.
  std::string file_text() const { return *read_file(prefs_file()); }
  // Starts from a complete, valid document, so the edit is the only thing that can cause a
  // different outcome.
  Json defaults_with(const std::function<void(Json&)>& edit) const {
    Json j = prefs_to_json(default_prefs());
    edit(j);
    return j;
  }
  // Returns the whole result, since several tests expect a refusal; get() unwraps its answer
  // because reading prefs is expected to succeed even with a broken file.
  Result<Json> set(const Json& prefs) {
    return call_command(ctx, cmd_set_prefs, "set_prefs", Json{{"prefs", prefs}});
  }
  Json get() { return *call_command(ctx, cmd_get_prefs, "get_prefs"); }
};

TEST_F(PrefsCommandsTest, FreshHomeAnswersTheDefaultsAndWritesNothing) {
  // Comparing texts instead of values also covers the order of the fields.
  EXPECT_EQ(to_compact(get()), to_compact(prefs_to_json(default_prefs())));
  EXPECT_FALSE(std::filesystem::exists(home.path("Library")));
  // Without a prefs file no key is looked up at all, although most default providers have a blank
  // key.
  EXPECT_EQ(keys->reads, 0);
}

TEST_F(PrefsCommandsTest, KeysGoToTheStoreAndNeverIntoTheFile) {
  // Entry 1 is openai. The padded key is stored with its spaces, and they are trimmed only when
  // the key is loaded again.
  auto saved = set(defaults_with([](Json& j) { j["aiProviders"][1]["apiKey"] = "  sk-test  "; }));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)["aiProviders"][1]["apiKey"], "");
  EXPECT_EQ(keys->secret("com.varlo.pellacor.ai.openai"), "  sk-test  ");

  std::string text = file_text();
  EXPECT_EQ(text.find("sk-test"), std::string::npos);
  // Equality with the defaults shows that blanking the key is the only trace the edit leaves in
  // the file.
  EXPECT_EQ(text, to_pretty(prefs_to_json(default_prefs())));  // pretty, no final newline
  EXPECT_NE(text.find("\"apiKey\": \"ollama\""), std::string::npos);

  Json loaded = get();
  EXPECT_EQ(loaded["aiProviders"][1]["apiKey"], "sk-test");
  EXPECT_EQ(loaded["aiProviders"][2]["apiKey"], "");
}

TEST_F(PrefsCommandsTest, OllamaIsForcedProvidersMergedAndArraysAccepted) {
  // Three providers are sent: ollama with foreign values, openai as a five-element array instead
  // of an object, and claude with a blank key. The save completes the list to six, so the ones not
  // sent appear from index 3 on.
  Json prefs = defaults_with([](Json& j) {
    j["aiProviders"] = Json::array({
        Json{{"id", "ollama"},
             {"name", "O"},
             {"baseUrl", "http://example:1/v1"},
             {"apiKey", "k"},
             {"model", "llama3"}},
        Json::array({"openai", "OpenAI", "https://api.openai.com/v1", "", "gpt"}),
        Json{{"id", "claude"},
             {"name", "Claude"},
             {"baseUrl", "u"},
             {"apiKey", "   "},
             {"model", ""}},
    });
    // The leading space makes this match no provider id, so the selection falls back to ollama.
    j["selectedAiProviderId"] = " openai";
  });
  auto saved = set(prefs);
  ASSERT_TRUE(saved) << saved.error();
  const Json& list = (*saved)["aiProviders"];
  ASSERT_EQ(list.size(), 6u);
  // Of the values sent for ollama only the model survives; name, address and key are put back to
  // the fixed ones.
  EXPECT_EQ(
      to_compact(list[0]),
      R"({"id":"ollama","name":"Ollama","baseUrl":"http://localhost:11434/v1","apiKey":"ollama","model":"llama3"})");
  EXPECT_EQ(list[1]["model"], "gpt");
  EXPECT_EQ(list[2]["apiKey"], "   ");  // blanks are saved as they are, nothing stored
  EXPECT_EQ(list[3]["id"], "gemini");
  EXPECT_EQ(list[5]["id"], "custom");
  EXPECT_EQ((*saved)["selectedAiProviderId"], "ollama");
  // None of the three keys counts as a secret to store: ollama's "k" is replaced by the fixed
  // value, openai's is empty and claude's is only spaces.
  EXPECT_EQ(keys->writes, 0);
  EXPECT_EQ(*parse_json_text(file_text()), *saved);
  // The cache follows the save.
  EXPECT_EQ(prefs_to_json(*cached_prefs(*ctx.state)), *saved);
}

TEST_F(PrefsCommandsTest, KeyStoreRefusalLeavesFileAndCacheAsTheyWere) {
  // Puts the value 9 in both the file and the cache, so either one moving to 1 later would show.
  ASSERT_TRUE(set(defaults_with([](Json& j) { j["keepHistoryDays"] = 9; })));
  std::string before = file_text();
  keys->fail_writes = "Cannot autolaunch D-Bus without X11 $DISPLAY";
  // Changes an ordinary setting and a key together. The key has to be stored before the file and
  // cache are touched, or a refused key would leave the 1 behind.
  auto r = set(defaults_with([](Json& j) {
    j["keepHistoryDays"] = 1;
    j["aiProviders"][1]["apiKey"] = "sk-new";
  }));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Keychain 写入失败: Cannot autolaunch D-Bus without X11 $DISPLAY");
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(cached_prefs(*ctx.state)->keepHistoryDays, 9);
}

TEST_F(PrefsCommandsTest, KeysAreReadOnlyForBlankEntriesAndTrimmed) {
  Json stored = defaults_with([](Json& j) {
    j["aiProviders"][1]["apiKey"] = "legacy-key ";  // written before the store held keys
  });
  // Written directly, because saving through the command would move the key out of the file.
  home.write(prefs_rel, to_pretty(stored));
  keys->put("com.varlo.pellacor.ai.openai", "from-store");
  keys->put("com.varlo.pellacor.ai.claude", "\t claude-key \n");
  // Two bytes that cannot occur in UTF-8, so this key could not be carried in a JSON answer.
  keys->put("com.varlo.pellacor.ai.gemini", "\xff\xfe");
  keys->put("com.varlo.pellacor.ai.ollama", "never-read");
  Json loaded = get();
  EXPECT_EQ(loaded["aiProviders"][0]["apiKey"], "ollama");
  EXPECT_EQ(loaded["aiProviders"][1]["apiKey"], "legacy-key ");
  EXPECT_EQ(loaded["aiProviders"][2]["apiKey"], "claude-key");
  EXPECT_EQ(loaded["aiProviders"][3]["apiKey"], "");  // not UTF-8: stays blank
  // Six providers, less ollama with its fixed key and openai with a key in the file, leaves four
  // lookups.
  EXPECT_EQ(keys->reads, 4);                          // claude, gemini, deepseek, custom

  // A key store that cannot be read leaves the key blank and does not fail the command. It also
  // shows that the claude key is fetched again on each load, not remembered from the first.
  keys->fail_reads = "locked";
  EXPECT_EQ(get()["aiProviders"][2]["apiKey"], "");
}

TEST_F(PrefsCommandsTest, InvalidFileCountsAsAbsentAndGetAnswersTheCache) {
  ASSERT_TRUE(set(defaults_with([](Json& j) { j["keepHistoryDays"] = 7; })));
  // In order: JSON cut short, a number outside the accepted range, a repeated field, text after
  // the closing brace, and a byte that is not UTF-8. Each makes the whole file invalid; no part of
  // it is used.
  const char* variants[] = {
      "{",
      R"({"weeklyAutoScan":false,"notifyLowDisk":true,"keepHistoryDays":70000,"excludedPaths":[],"excludedApps":[]})",
      R"({"weeklyAutoScan":false,"notifyLowDisk":true,"keepHistoryDays":1,"excludedPaths":[],"excludedApps":[],"excludedApps":[]})",
      R"({"weeklyAutoScan":false,"notifyLowDisk":true,"keepHistoryDays":1,"excludedPaths":[],"excludedApps":[]} x)",
      "\xff",
  };
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    home.write(prefs_rel, v);
    EXPECT_FALSE(load_prefs(keys.get()));
    EXPECT_EQ(get()["keepHistoryDays"], 7);  // the cached copy of the last save
  }
  // Holds only the five required fields. The providers and the sort key may be absent and are
  // filled from the defaults.
  home.write(
      prefs_rel,
      R"({"weeklyAutoScan":false,"notifyLowDisk":true,"keepHistoryDays":1,"excludedPaths":[],"excludedApps":[]})");
  auto loaded = load_prefs(keys.get());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->aiProviders.size(), 6u);
  EXPECT_EQ(loaded->appSortKey, "size");
}

TEST_F(PrefsCommandsTest, UnreadableFileIsMovedAsideBeforeASave) {
  // Well-formed JSON that still cannot be loaded, because of the 70000. A plain overwrite would
  // lose the user's excluded path.
  home.write(prefs_rel, R"({"excludedPaths":["~/Precious"],"keepHistoryDays":70000})");
  ASSERT_TRUE(set(prefs_to_json(default_prefs())));
  std::vector<std::string> aside;
  // The rest of the name after the prefix is not fixed, so the folder is searched.
  for (const auto& e : std::filesystem::directory_iterator(
           home.path("Library/Application Support/com.varlo.pellacor")))
    if (e.path().filename().string().starts_with("prefs.json.unreadable-"))
      aside.push_back(e.path().string());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(*read_file(aside[0]), R"({"excludedPaths":["~/Precious"],"keepHistoryDays":70000})");
  EXPECT_TRUE(load_prefs(keys.get()));

  // A readable file is simply replaced.
  ASSERT_TRUE(set(prefs_to_json(default_prefs())));
  // Each match adds one. The count stays at the single file from the first save, so the second
  // save set nothing aside.
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(
           home.path("Library/Application Support/com.varlo.pellacor")))
    count += e.path().filename().string().starts_with("prefs.json.unreadable-");
  EXPECT_EQ(count, 1);
}

// Covers a value of the wrong range or type, whose details are withheld, and structural errors,
// which are spelled out. Plain strings as providers fall in the first group; an array of four
// where five elements are needed falls in the second.
TEST_F(PrefsCommandsTest, InvalidArgumentIsRefusedBeforeAnythingHappens) {
  struct Case {
    Json prefs;
    const char* error;
  } cases[] = {
      {defaults_with([](Json& j) { j["keepHistoryDays"] = 70000; }),
       "invalid args `prefs` for command `set_prefs`: the value could not be read (details "
       "withheld: "
       "it may hold a secret)"},
      {defaults_with([](Json& j) { j.erase("excludedApps"); }),
       "invalid args `prefs` for command `set_prefs`: missing field `excludedApps`"},
      {defaults_with([](Json& j) {
         j["aiProviders"] = Json::array({"a", "b", "c", "d"});
       }),
       "invalid args `prefs` for command `set_prefs`: the value could not be read (details "
       "withheld: "
       "it may hold a secret)"},
      {defaults_with([](Json& j) {
         j["aiProviders"] = Json::array({Json::array({"a", "b", "c", "d"})});
       }),
       "invalid args `prefs` for command `set_prefs`: invalid length 4, expected struct "
       "AiProviderConfig with 5 elements"},
  };
  for (const auto& c : cases) {
    auto r = set(c.prefs);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
  // Checked after all the cases, so one refused save that still wrote the file or a key would fail
  // here.
  EXPECT_FALSE(std::filesystem::exists(prefs_file()));
  EXPECT_EQ(keys->writes, 0);
}

}  // namespace
}  // namespace pt
