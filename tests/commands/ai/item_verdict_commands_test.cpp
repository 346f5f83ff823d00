/*
 * Runs the commands that ask an AI provider to judge a single scanned item or one-click cleaning
 * item, using a fake provider and a temporary home. The fixture puts scan-1 and plan-1 straight
 * into the app state; a test then saves provider prefs, scripts a reply and calls the handlers
 * with JSON requests. The checks follow a verdict from the reply through the local bounds into the
 * cache, and count requests to tell a cached answer from a new one. They also search the sent body
 * for ids and paths, which must not leave the machine.
 */
#include <gtest/gtest.h>

#include "ai/feedback/ai_feedback_store.hpp"
#include "clean_plan/deep_clean_plan.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_result.hpp"
#include "scanner/stored_scan_results.hpp"
#include "state/app_state.hpp"
#include "support/command_context.hpp"
#include "support/fake_ai_provider.hpp"
#include "support/memory_key_store.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

using test::call_command;

// The provider is configured with a base address ending in /v1 and the client adds the rest, so
// replies must be scripted under the joined path.
constexpr const char* kChat = "/v1/chat/completions";

// Members are built in the order written: the temporary home exists before the context is made,
// and keys must come before ctx because ctx is built from it.
class ItemVerdictCommandsTest : public ::testing::Test {
 protected:
  test::TempHome home;
  std::shared_ptr<test::MemoryKeyStore> keys = std::make_shared<test::MemoryKeyStore>();
  AppContext ctx = test::make_command_context(keys);
  test::FakeAiProvider fake;

  void SetUp() override {
    ScanResult scan;
    scan.scan_id = "scan-1";
    scan.scanned_at = "2026-01-01T00:00:00+00:00";
    Category category;
    category.id = "caches";
    category.label = "Caches";
    // Both items are selected and removable, so when the risky one is held back, its safety level
    // is the reason.
    for (auto [name, safety] :
         {std::pair{"safe", Safety::safe}, std::pair{"risky", Safety::risky}}) {
      CleanItem item;
      item.name = name;
      item.path = std::string("~/Secret Folder/") + name;
      // The id contains the real home path while item.path uses the ~ form, so sending either one
      // would reveal where the file lies.
      item.id = "caches:" + home.path(std::string("Secret Folder/") + name);
      item.safety = safety;
      item.selected = true;
      item.removable = true;
      category.items.push_back(item);
    }
    scan.categories.push_back(category);
    // The store receives its own constant copy, so the local scan can go out of scope afterwards.
    ctx.state->scan_results->update(
        [&](auto& store) { store["scan-1"] = std::make_shared<const ScanResult>(scan); });

    DeepCleanPlan plan;
    plan.id = "plan-1";
    DeepCleanGroup group;
    group.id = "caches";
    DeepCleanItem item;
    item.id = "deep-clean-00000000000000aa";
    // The folder name contains a space, which makes the path harder to recognise inside running
    // text.
    item.path = "/Users/a/My Files/x.pdf";
    item.display_path = "~/My Files/x.pdf";
    item.label = "X";
    item.risk = Safety::safe;
    item.default_selected = true;
    // The risk is safe and the item is selected by default, so protection alone has to stop a
    // lenient verdict.
    item.is_protected = true;
    item.evidence = {"kept in /Users/a/My Files/x.pdf", "protected by rule"};
    group.items.push_back(item);
    plan.groups.push_back(group);
    ctx.state->deep_clean_plans->update(
        [&](auto& store) { store["plan-1"] = std::make_shared<const DeepCleanPlan>(plan); });
  }

  // Saves the prefs where the commands will load them, so it must run before analyze. The selected
  // id has to equal the provider's id for this entry to be the one used.
  void use_fake_provider() {
    Prefs prefs = default_prefs();
    prefs.aiProviders = {{"fake", "Fake", fake.url("/v1"), "sk-fake-key-123456", "m"}};
    prefs.selectedAiProviderId = "fake";
    ASSERT_TRUE(save_prefs(prefs, keys.get()));
  }
  void answer(const std::string& content) {
    fake.on("POST", kChat, {.body = test::openai_reply(content)});
  }
  std::string item_id(const char* name) const {
    return "caches:" + home.path(std::string("Secret Folder/") + name);
  }
  Result<Json> analyze(const std::string& item, const std::string& scan_id = "scan-1") {
    return call_command(ctx, cmd_analyze_clean_item_with_ai, "analyze_clean_item_with_ai",
                        Json{{"request", {{"scanId", scan_id}, {"itemId", item}}}});
  }
  // Takes the whole request, so that a test can leave a field out.
  Result<Json> analyze_plan(const Json& request) {
    return call_command(ctx, cmd_analyze_deep_clean_item_with_ai, "analyze_deep_clean_item_with_ai",
                        Json{{"request", request}});
  }
  // The user message of the last request.
  std::string sent_prompt() {
    // At least one request must have been recorded. The content is itself text with JSON inside,
    // which is why the tests search it for fragments.
    auto body = Json::parse(fake.requests().back().body);
    return body["messages"].back()["content"].get<std::string>();
  }
  // Only reads what is stored; null means that no verdict was kept for the item.
  Json cached(const std::string& item) {
    return *call_command(ctx, cmd_get_ai_item_analysis_result, "get_ai_item_analysis_result",
                         Json{{"scanId", "scan-1"}, {"itemId", item}});
  }
};

TEST_F(ItemVerdictCommandsTest, SecondRequestIsAnsweredFromTheCache) {
  use_fake_provider();
  answer(R"({"summary":"ok","recommendation":"review-first","confidence":70,"reasons":["r"]})");
  auto first = analyze(item_id("safe"));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["source"], "ai");
  EXPECT_EQ((*first)["recommendation"], "review-first");
  EXPECT_EQ(to_compact(cached(item_id("safe"))), to_compact(*first));
  auto second = analyze(item_id("safe"));
  ASSERT_TRUE(second);
  EXPECT_EQ(to_compact(*second), to_compact(*first));
  // Two calls but one request: the second answer cannot have come from the provider.
  EXPECT_EQ(fake.requests().size(), 1u);

  // The body carries neither the item's id nor any part of its path.
  auto body = fake.only(kChat).body;
  // Both the folder name and the home path are searched for, because the id and the display path
  // reveal different parts.
  EXPECT_EQ(body.find("Secret Folder"), std::string::npos);
  EXPECT_EQ(body.find(home.home()), std::string::npos);
}

TEST_F(ItemVerdictCommandsTest, FailedProviderGivesAndCachesTheLocalVerdict) {
  use_fake_provider();
  fake.on("POST", kChat, {.status = 500, .body = "{}"});
  auto first = analyze(item_id("safe"));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["source"], "local");
  // The provider would now answer with another verdict. Getting the local one again, with the
  // request count still at one, shows that the fallback was cached.
  answer(R"({"recommendation":"do-not-clean"})");
  EXPECT_EQ((*analyze(item_id("safe")))["source"], "local");
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(ItemVerdictCommandsTest, ErrorsCacheNothing) {
  Prefs prefs = default_prefs();
  // Emptying the list leaves no provider to choose, whatever the defaults contain.
  prefs.aiProviders.clear();
  ASSERT_TRUE(save_prefs(prefs, keys.get()));
  auto none = analyze(item_id("safe"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "未配置可用 AI Provider，请先在设置里配置模型。");
  // Nothing is kept after an error, so the item can still be judged once a provider has been set
  // up.
  EXPECT_TRUE(cached(item_id("safe")).is_null());

  // There is still no provider at this point, yet the error is about the item: the lookup comes
  // before the provider check.
  EXPECT_EQ(analyze("caches:/nope").error(), "没有找到这个扫描项目，请重新扫描后再试");
  // A request may also be an array in field order, here the scan id and then the item id.
  auto no_scan = call_command(ctx, cmd_analyze_clean_item_with_ai, "analyze_clean_item_with_ai",
                              Json{{"request", Json::array({"scan-x", "i"})}});
  EXPECT_EQ(no_scan.error(), "请先运行智能扫描，再评价扫描项目");
  EXPECT_EQ(analyze_plan({{"planId", "plan-x"}, {"itemId", "i"}}).error(),
            "没有找到这个一键清理计划，请重新生成计划后再试");
  EXPECT_EQ(analyze_plan({{"planId", "plan-1"}, {"itemId", "i"}}).error(),
            "没有找到这个一键清理项目，请重新生成计划后再试");
  // The known plan does not matter here: the missing field is reported by name while the request
  // is being read.
  auto bad = analyze_plan({{"planId", "plan-1"}});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("itemId"), std::string::npos) << bad.error();
}

TEST_F(ItemVerdictCommandsTest, SafeAnswerForRiskyOrProtectedItemIsBounded) {
  use_fake_provider();
  // The most lenient answer possible in kind, with high confidence, so any change in the results
  // below is made locally.
  answer(R"({"recommendation":"safe-to-clean","confidence":99})");
  auto risky = analyze(item_id("risky"));
  ASSERT_TRUE(risky) << risky.error();
  EXPECT_EQ((*risky)["recommendation"], "do-not-clean");
  EXPECT_EQ((*risky)["confidence"], 55);
  // The explanation is added after the other warnings, hence back().
  EXPECT_EQ((*risky)["warnings"].back(), "AI 不能把需确认、不可移除或高风险项目升级为安全项。");

  auto guarded = analyze_plan({{"planId", "plan-1"}, {"itemId", "deep-clean-00000000000000aa"}});
  ASSERT_TRUE(guarded) << guarded.error();
  EXPECT_EQ((*guarded)["recommendation"], "do-not-clean");
  EXPECT_EQ((*guarded)["confidence"], 76);
  EXPECT_EQ((*guarded)["warnings"].back(), "AI 不能把保护、高风险或需确认项目升级为安全项。");
  // The cache must hold the bounded verdict; keeping the raw reply would bring safe-to-clean back
  // on the next read.
  auto read = call_command(ctx, cmd_get_deep_clean_item_analysis_result,
                           "get_deep_clean_item_analysis_result",
                           Json{{"planId", "plan-1"}, {"itemId", "deep-clean-00000000000000aa"}});
  EXPECT_EQ(to_compact(*read), to_compact(*guarded));

  // The one-click body: no id, no path, no word of the path's evidence line.
  auto body = fake.requests().back().body;
  // The pieces are searched for one by one, since a redaction that stops at the space would hide
  // /Users/a/My and let Files/x.pdf through.
  for (const char* leak : {"deep-clean-00000000000000aa", "/Users", "My", "Files", "x.pdf"})
    EXPECT_EQ(body.find(leak), std::string::npos) << leak;
  // The space splits the path in two, so /Users/a/My and Files/x.pdf each become one placeholder.
  EXPECT_NE(body.find("kept in [local-path] [local-path]"), std::string::npos);
}

TEST_F(ItemVerdictCommandsTest, FindsTheScanAsTheAnalysisDoesAndSendsTheFeedback) {
  use_fake_provider();
  // Starts from the saved prefs, because saving fresh defaults would drop the fake provider.
  Prefs prefs = *load_prefs(keys.get());
  prefs.excludedApps = {"Locked"};
  ASSERT_TRUE(save_prefs(prefs, keys.get()));
  answer(R"({"recommendation":"review-first","confidence":60})");

  // A finished scan known only from its file; one item's name fell back to its whole path.
  const std::string stored_id = "0b7a4c2e-5d1f-4a8b-9c3e-7f6a5b4c3d2e";
  // The last byte is not valid UTF-8 and has to become U+FFFD before the name can travel as JSON.
  // The id below leaves it out.
  const std::string raw_path = home.path("Secret Folder/raw\xff");
  const std::string raw_id = "caches:" + home.path("Secret Folder/raw");
  ScanResult scan;
  scan.scan_id = stored_id;
  scan.scanned_at = "2026-01-02T00:00:00+00:00";
  Category category;
  category.id = "caches";
  // Both items are safe and removable and only the second belongs to the excluded app, so its
  // refusal comes from the exclusion.
  for (const auto& [id, name, app] :
       {std::tuple{raw_id, raw_path, std::optional<std::string>()},
        std::tuple{std::string("caches:locked"), std::string("locked"),
                   std::optional<std::string>("Locked")}}) {
    CleanItem item;
    item.id = id;
    item.name = name;
    item.path = "~/Secret Folder/" + name;
    item.app = app;
    item.safety = Safety::safe;
    item.removable = true;
    category.items.push_back(item);
  }
  scan.categories.push_back(category);
  auto folder = app_data_dir();
  ASSERT_TRUE(folder);
  // The scan is written under both ids, so the later refusal of not-a-uuid cannot be explained by
  // an absent file.
  for (const std::string& id : {stored_id, std::string("not-a-uuid")})
    ASSERT_TRUE(write_scan_result_file(*folder, *scan_result_file_name(id), scan));

  AiRecommendationFeedbackRequest feedback;
  feedback.scope = "scan";
  feedback.target_type = "item";
  feedback.rating = "useful";
  ASSERT_TRUE(record_ai_feedback(feedback));

  auto found = analyze(raw_id, stored_id);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ((*found)["source"], "ai");
  auto prompt = sent_prompt();
  EXPECT_NE(prompt.find(R"("userFeedback":{"enabled":true,"summary":{)"), std::string::npos);
  EXPECT_NE(prompt.find(R"("sampleSize":1)"), std::string::npos);
  // The name was a whole path; only its last component is sent, with the bad byte replaced.
  EXPECT_NE(prompt.find("\"name\":\"raw\xEF\xBF\xBD\""), std::string::npos) << prompt;
  EXPECT_EQ(prompt.find("Secret Folder"), std::string::npos);
  EXPECT_EQ(prompt.find(home.home()), std::string::npos);
  // The scan read from the file is now kept in memory as well.
  EXPECT_TRUE(ctx.state->scan_results->get().contains(stored_id));

  // An item the user excluded since the scan is not judged; a non-UUID id names no file.
  EXPECT_EQ(analyze("caches:locked", stored_id).error(), "没有找到这个扫描项目，请重新扫描后再试");
  // The scans already in memory are not used in place of the unknown one.
  EXPECT_EQ(analyze(raw_id, "not-a-uuid").error(), "请先运行智能扫描，再评价扫描项目");

  auto plan_item = analyze_plan({{"planId", "plan-1"}, {"itemId", "deep-clean-00000000000000aa"}});
  ASSERT_TRUE(plan_item) << plan_item.error();
  EXPECT_NE(sent_prompt().find(R"("userFeedback":{"enabled":true,)"), std::string::npos);
}

}  // namespace
}  // namespace pt
