// The scan analysis prompt (what leaves for a provider) and the reading of its reply.
#include <gtest/gtest.h>

#include "ai/analysis/local_ai_plan.hpp"
#include "ai/analysis/scan_ai_prompt.hpp"
#include "ai/analysis/scan_ai_reply.hpp"
#include "support/fake_ai_provider.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kMiB = 1048576ull;

// The id and the path both contain a home folder on purpose, to give the leak checks on the prompt
// something to find.
CleanItem item(const std::string& name, std::uint64_t size, Safety safety, bool removable = true) {
  CleanItem i;
  i.id = "cat:/home/someone/Library/" + name;
  i.name = name;
  i.path = "~/Library/" + name;
  i.size = size;
  i.days_ago = 2;
  i.safety = safety;
  i.kind = "cache";
  i.removable = removable;
  return i;
}

ScanResult scan_of(std::vector<CleanItem> items) {
  ScanResult scan;
  scan.scan_id = "4f1c2b7e-9a3d-4c8e-b1f2-0123456789ab";
  scan.scanned_at = "2026-01-01T00:00:00+00:00";
  Category c{.id = "cat", .label = "缓存"};
  c.items = std::move(items);
  // The count is read from c.items because the parameter has just been moved from and its size can
  // no longer be relied on.
  c.count = c.items.size();
  scan.categories = {c};
  return scan;
}

// The prompt is the instruction, a blank line and then the JSON payload. The cut is made at the
// first blank line, so the instruction must not contain one itself. The check uses EXPECT because
// the ASSERT macros return without a value and can't be used in a function that returns one.
SortedJson payload_of(const std::string& prompt) {
  auto cut = prompt.find("\n\n");
  EXPECT_EQ(prompt.substr(0, cut), kScanAiInstruction);
  return SortedJson::parse(prompt.substr(cut + 2));
}

TEST(ScanAiPrompt, CandidatesAreKeyedAndCarryNoPathOrId) {
  std::vector<CleanItem> items;
  // With the odd item and the fixed one this makes 27 items, of which 26 are removable, so the cap
  // of 20 candidates is reached.
  for (int i = 0; i < 25; ++i)
    items.push_back(item("c" + std::to_string(i), kMiB, Safety::careful));
  auto odd = item("x", kMiB, Safety::safe);
  odd.name = "/home/someone/Library/bad\xff";  // a scanner's fallback to the whole path
  odd.rule_description = std::string(200, 'd');
  items.push_back(odd);
  items.push_back(item("fixed", kMiB, Safety::safe, false));
  auto scan = scan_of(items);
  auto plan = build_local_ai_plan("", scan.categories, default_prefs());
  std::string prompt = build_scan_ai_prompt("help", scan, plan, default_prefs(), {});
  // The three searches cover the absolute home path, the id prefix and the short "~/" form. They
  // run over the whole prompt, so the instruction and the local plan are checked along with the
  // candidates.
  EXPECT_EQ(prompt.find("/home/someone"), std::string::npos);
  EXPECT_EQ(prompt.find("cat:"), std::string::npos);
  EXPECT_EQ(prompt.find("~/"), std::string::npos);

  auto payload = payload_of(prompt);
  auto& candidates = payload["candidateItems"];
  ASSERT_EQ(candidates.size(), 20u);
  EXPECT_EQ(candidates[0]["k"], "i0");
  // The name is cut to its last path component, and the byte 0xFF, which is never valid in UTF-8,
  // becomes the replacement character U+FFFD. Without that the payload could not be written as
  // valid JSON text.
  EXPECT_EQ(candidates[0]["name"], "bad\xEF\xBF\xBD");  // the safe item leads the plan
  // The description of 200 characters is cut to 120. An unset hint is sent as an empty string, but
  // an unset rule id as null.
  EXPECT_EQ(candidates[0]["rule"]["description"], std::string(120, 'd'));
  EXPECT_EQ(candidates[0]["rule"]["aiHint"], "");
  EXPECT_TRUE(candidates[0]["rule"]["id"].is_null());
  // The recommended list holds the safe item and 11 careful ones, the local plan's limit when the
  // message names no target.
  EXPECT_EQ(payload["localPlan"]["recommendedItemIds"].size(), 12u);
  EXPECT_EQ(payload["userFeedback"]["enabled"], false);
  EXPECT_EQ(payload["userMessage"], "help");
  EXPECT_EQ(payload["scan"]["scanId"], scan.scan_id);
}

// Builds the local plan from an empty message and reads the reply against it, so the keys i0, i1
// and so on refer to the order in which that plan and the scan put the candidates.
Result<AiAnalysisResult> parse(const std::string& reply_text, const ScanResult& scan,
                               const Prefs& prefs = default_prefs()) {
  auto plan = build_local_ai_plan("", scan.categories, prefs);
  return parse_scan_ai_reply(test::openai_reply(reply_text), scan.categories, plan, prefs);
}

TEST(ScanAiReply, KeepsRuleSafeItemsAndAddsOnlyAllowedOnes) {
  auto safe = item("safe", 1024 * kMiB, Safety::safe);
  auto careful1 = item("careful1", 100 * kMiB, Safety::careful);
  auto careful2 = item("careful2", 200 * kMiB, Safety::careful);
  auto risky = item("risky", kMiB, Safety::risky);
  auto fixed = item("fixed", kMiB, Safety::careful, false);
  auto scan = scan_of({safe, careful1, careful2, risky, fixed});
  // Candidate keys: safe is i0 (in the plan), then the careful ones by size.
  auto r =
      parse(R"(Sure! ```{"recommendedItemIds":["i1","i1",")" + careful1.id + R"(",")" + risky.id +
                R"(",")" + fixed.id +
                R"(","/etc/passwd"],"requiresUserReview":false,"riskWarnings":"  w  ",)"
                R"("items":[{"itemId":"i1","reason":"AI says"},{"itemId":"i2","reason":"  "}],)"
                R"("excludedItemIds":["i0","i3"],"summary":"ignored"}``` done)",
            scan);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->recommended_item_ids, (std::vector<std::string>{safe.id, careful2.id, careful1.id}));
  // The reply says false, but the two careful items force the flag to true, so a provider can't
  // switch the confirmation off.
  EXPECT_TRUE(r->requires_user_review);
  EXPECT_EQ(r->risk_warnings, std::vector<std::string>{"w"});
  // The total is 1024 + 200 + 100 = 1324 MiB, shown as 1.3 GB in the summary. The summary is
  // composed from these numbers and the reply's own text is dropped.
  EXPECT_EQ(r->target_freed_bytes, 1324 * kMiB);
  EXPECT_EQ(
      r->summary,
      "AI 建议已包含全部规则安全项，并额外推荐 2 个需要确认的项目（300 MB），预计释放 1.3 GB。");
  ASSERT_EQ(r->items.size(), 3u);
  EXPECT_EQ(r->items[1].reason, "AI says");
  // The reason sent for i2 is blank, so the default text takes its place.
  EXPECT_EQ(r->items[2].reason, "可能有业务价值，清理前需要用户确认。");
  // The reply also excludes i0, but a recommended item can't be excluded at the same time, so only
  // i3 remains.
  EXPECT_EQ(r->excluded_item_ids, std::vector<std::string>{risky.id});
}

TEST(ScanAiReply, EmptyRepliesGiveThePlanRecomputedAndBadOnesFail) {
  auto safe = item("safe", kMiB, Safety::safe);
  auto scan = scan_of({safe, item("careful", kMiB, Safety::careful)});
  // In each of these replies nothing usable is left, either because the shape is wrong or because
  // the one id is unknown, and the result is then the same as the local plan.
  for (const char* empty : {"{}", "null", "[1,2]", R"({"recommendedItemIds":["/nowhere"]})"}) {
    auto r = parse(empty, scan);
    ASSERT_TRUE(r) << empty;
    auto plan = build_local_ai_plan("", scan.categories, default_prefs());
    EXPECT_EQ(r->recommended_item_ids, plan.recommended_item_ids) << empty;
    EXPECT_EQ(r->reasoning, plan.reasoning) << empty;
  }
  // The same unknown id with a summary beside it no longer counts as empty. The result is then
  // built from the reply: the safe item is kept by rule, and the careful one is left out because
  // the reply did not ask for it.
  auto with_summary = parse(R"({"recommendedItemIds":["/nowhere"],"summary":"x"})", scan);
  ASSERT_TRUE(with_summary);
  EXPECT_EQ(with_summary->recommended_item_ids, std::vector<std::string>{safe.id});

  // The string "true" is not a boolean and is ignored. With no careful item recommended, the flag
  // stays false.
  auto review = parse(R"({"summary":"x","requiresUserReview":"true"})", scan);
  ASSERT_TRUE(review);
  EXPECT_FALSE(review->requires_user_review);

  auto not_json = parse("OK", scan);
  ASSERT_FALSE(not_json);
  // Only the start of the message is compared, since rfind with position 0 can match nowhere else.
  // The rest may change with the JSON parser.
  EXPECT_EQ(not_json.error().rfind("AI 分析结果不是有效 JSON: ", 0), 0u);
}

}  // namespace
}  // namespace pt
