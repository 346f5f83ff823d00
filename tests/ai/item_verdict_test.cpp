/*
 * Tests how a single item is judged. A local verdict is worked out first from the item's own
 * flags. The AI's reply is then parsed, with that local verdict filling any field that is missing
 * or unusable. Last, a bound stops the AI from calling a guarded item safe. The remaining tests
 * check that the prompt sent to the AI carries no local path, since the items themselves hold
 * several.
 */
#include <gtest/gtest.h>

#include "ai/item_verdict_prompt.hpp"
#include "ai/item_verdict_reply.hpp"
#include "ai/local_item_verdict.hpp"
#include "support/fake_ai_provider.hpp"

namespace pt {
namespace {

using R = ItemRecommendation;

// The id contains the full path and the path field the short form with ~, so the prompt test can
// search for both.
CleanItem scan_item(Safety safety, bool selected, bool removable) {
  CleanItem item;
  item.id = "caches:/home/a/.cache/x";
  item.name = "x";
  item.path = "~/.cache/x";
  item.safety = safety;
  item.selected = selected;
  item.removable = removable;
  return item;
}

// As above, the full and the short path are both set, and the reason is fixed so that it can be
// recognised in the verdict.
DeepCleanItem plan_item(Safety risk, bool default_selected, bool is_protected) {
  DeepCleanItem item;
  item.id = "deep-clean-0123456789abcdef";
  item.path = "/home/a/.cache/y";
  item.display_path = "~/.cache/y";
  item.label = "Y";
  item.risk = risk;
  item.default_selected = default_selected;
  item.is_protected = is_protected;
  item.reason = "because";
  return item;
}

TEST(LocalItemVerdict, ScanItemTable) {
  // safe_to_clean needs a safe item that is both selected and removable; losing one of these gives
  // review_first. The need for confirmation adds a warning but leaves the recommendation alone.
  // Confidence follows the safety level: 76 for safe, 55 for the others.
  struct Case {
    Safety safety;
    bool selected, removable, confirm;
    R expected;
    int confidence;
    bool warned;
  } cases[] = {
      {Safety::safe, true, true, false, R::safe_to_clean, 76, false},
      {Safety::safe, true, false, false, R::review_first, 76, false},
      {Safety::safe, false, true, false, R::review_first, 76, false},
      {Safety::safe, true, true, true, R::safe_to_clean, 76, true},
      {Safety::careful, true, true, false, R::review_first, 55, true},
      {Safety::risky, true, true, false, R::do_not_clean, 55, true},
  };
  for (const auto& c : cases) {
    auto item = scan_item(c.safety, c.selected, c.removable);
    if (c.confirm) item.requires_confirmation = true;
    auto v = local_item_verdict(item);
    EXPECT_EQ(v.recommendation, c.expected);
    EXPECT_EQ(v.confidence, c.confidence);
    EXPECT_EQ(v.warnings.size(), c.warned ? 1u : 0u);
    EXPECT_EQ(v.source, "local");
    EXPECT_EQ(v.item_id, item.id);
  }
  auto risky = local_item_verdict(scan_item(Safety::risky, false, false));
  EXPECT_EQ(risky.summary, "x 风险较高，不建议作为一键清理项目。");
  EXPECT_EQ(risky.warnings[0], "该项目需要用户确认，清理前请查看路径和用途。");
}

TEST(LocalItemVerdict, ScanItemReasonsFallBackAndAddTheRuleDescription) {
  auto item = scan_item(Safety::safe, true, true);
  item.rule_description = "rule text";
  // No reason was set, so a standard text takes its place and the rule description follows it.
  EXPECT_EQ(local_item_verdict(item).reasons,
            (std::vector<std::string>{"低风险，可由系统或应用按需重建。", "rule text"}));
  // An empty reason counts as set and is kept, whereas an empty rule description is not added.
  item.rule_description = "";
  item.reason = "";
  EXPECT_EQ(local_item_verdict(item).reasons, std::vector<std::string>{""});
}

TEST(LocalItemVerdict, PlanItemTableAndEvidenceReasons) {
  // Protection overrides the safe risk level and the default selection. The confidence is still
  // 76, as it depends on the risk and not on the protection.
  auto guarded = local_plan_item_verdict(plan_item(Safety::safe, true, true));
  EXPECT_EQ(guarded.recommendation, R::do_not_clean);
  EXPECT_EQ(guarded.confidence, 76);
  EXPECT_EQ(guarded.summary, "Y 不适合自动加入一键清理。");
  EXPECT_TRUE(guarded.warnings.empty());
  EXPECT_EQ(local_plan_item_verdict(plan_item(Safety::safe, true, false)).recommendation,
            R::safe_to_clean);
  auto careful = local_plan_item_verdict(plan_item(Safety::careful, true, false));
  EXPECT_EQ(careful.recommendation, R::review_first);
  EXPECT_EQ(careful.warnings,
            std::vector<std::string>{"该项目需要用户确认，一键清理前请查看用途。"});

  // The item's reason comes first and at most three lines of evidence follow, so d and e are left
  // out.
  auto item = plan_item(Safety::safe, false, false);
  item.evidence = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(local_plan_item_verdict(item).reasons,
            (std::vector<std::string>{"because", "a", "b", "c"}));
}

// A careful item gives review_first, a confidence of 55 and one warning. These are the fallback
// values to expect in the reply tests.
AiItemAnalysisResult local_for_reply() {
  return local_item_verdict(scan_item(Safety::careful, true, true));
}

// Passes its own id, "id-1", which must replace the id in the local verdict.
Result<AiItemAnalysisResult> parse(const std::string& content) {
  return parse_item_analysis_reply(test::openai_reply(content), "id-1", local_for_reply());
}

TEST(ItemVerdictReply, RepairsEachFieldFromTheLocalVerdict) {
  auto local = local_for_reply();
  // 42 is valid JSON without any fields, so summary, recommendation, confidence and reasons come
  // from the local verdict. Its warning is not taken over, and the source still says "ai".
  auto bare = parse("42");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->source, "ai");
  EXPECT_EQ(bare->item_id, "id-1");
  EXPECT_EQ(bare->summary, local.summary);
  EXPECT_EQ(bare->recommendation, local.recommendation);
  EXPECT_EQ(bare->confidence, local.confidence);
  EXPECT_EQ(bare->reasons, local.reasons);
  EXPECT_TRUE(bare->warnings.empty());
  EXPECT_EQ(bare->privacy_note, "本次只使用扫描摘要、规则和 meta 信息，未读取文件内容。");

  // Recommendations are matched with their case, so "Safe-to-clean" falls back to review_first. A
  // confidence of 250 is lowered to 100, but a negative number, a fraction, 1e2 and a string are
  // not accepted and give the local 55. The last reply shows that an object is also found inside
  // prose.
  struct Case {
    std::string reply;
    R recommendation;
    int confidence;
  } cases[] = {
      {R"({"recommendation":"Safe-to-clean","confidence":250})", R::review_first, 100},
      {R"({"recommendation":"do-not-clean","confidence":-5})", R::do_not_clean, 55},
      {R"({"recommendation":"safe-to-clean","confidence":80.5})", R::safe_to_clean, 55},
      {R"({"confidence":1e2})", R::review_first, 55},
      {R"({"confidence":"90"})", R::review_first, 55},
      {R"(Here: {"confidence":90} done)", R::review_first, 90},
  };
  for (const auto& c : cases) {
    auto v = parse(c.reply);
    ASSERT_TRUE(v) << c.reply << ": " << v.error();
    EXPECT_EQ(v->recommendation, c.recommendation) << c.reply;
    EXPECT_EQ(v->confidence, c.confidence) << c.reply;
  }
}

TEST(ItemVerdictReply, ReadsTextListsAndRefusesNonJson) {
  // A blank reasons text counts as missing and is replaced by the local reasons, while an empty
  // list of warnings is taken as the answer.
  auto blank = parse(R"({"reasons":"   ","warnings":[]})");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->reasons, local_for_reply().reasons);
  EXPECT_TRUE(blank->warnings.empty());
  // List entries are trimmed and the number 3 is dropped, but the summary keeps its blanks.
  auto mixed = parse(R"({"reasons":["  a  ",3,"b"],"summary":" s ","privacyNote":"p"})");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->reasons, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(mixed->summary, " s ");
  EXPECT_EQ(mixed->privacy_note, "p");

  auto word = parse("nonsense");
  ASSERT_FALSE(word);
  EXPECT_TRUE(word.error().starts_with("AI 单项评价不是有效 JSON: ")) << word.error();
  // This body is not wrapped as a provider reply, so there is no reply text to read and parsing
  // fails before the verdict itself is looked at.
  EXPECT_FALSE(parse_item_analysis_reply("{}", "id", local_for_reply()));
}

TEST(ItemVerdictBound, NeverRaisesAGuardedItemToSafe) {
  const char* scan_warning = "AI 不能把需确认、不可移除或高风险项目升级为安全项。";
  struct Case {
    CleanItem item;
    R expected;
    bool bounded;
  };
  // For this item the local verdict is safe_to_clean, so copying it would not be enough: the bound
  // has to choose review_first by itself.
  auto confirm = scan_item(Safety::safe, true, true);
  confirm.requires_confirmation = true;
  // The first three items are guarded in different ways. The careful one is not, so there the AI
  // may go beyond the local review_first.
  Case cases[] = {
      {scan_item(Safety::risky, true, true), R::do_not_clean, true},
      {scan_item(Safety::safe, true, false), R::review_first, true},
      {confirm, R::review_first, true},
      {scan_item(Safety::careful, true, true), R::safe_to_clean, false},
  };
  for (const auto& c : cases) {
    auto local = local_item_verdict(c.item);
    AiItemAnalysisResult v{"id", "ai", "s", R::safe_to_clean, 90, {"r"}, {}, "p"};
    bound_scan_item_verdict(v, c.item, local);
    EXPECT_EQ(v.recommendation, c.expected);
    // A bounded verdict also takes the local confidence, because the AI's 90 belonged to the
    // recommendation that was rejected.
    EXPECT_EQ(v.confidence, c.bounded ? local.confidence : 90);
    EXPECT_EQ(v.warnings,
              c.bounded ? std::vector<std::string>{scan_warning} : std::vector<std::string>{});
  }
  // The bound works in one direction: an AI verdict stricter than the local one keeps its
  // recommendation and confidence.
  AiItemAnalysisResult lower{"id", "ai", "s", R::do_not_clean, 90, {}, {}, "p"};
  auto safe = scan_item(Safety::safe, true, true);
  bound_scan_item_verdict(lower, safe, local_item_verdict(safe));
  EXPECT_EQ(lower.recommendation, R::do_not_clean);
  EXPECT_EQ(lower.confidence, 90);

  // The same rule for plan items: protection turns safe_to_clean into do_not_clean, and the
  // confidence falls from 95 to the local 76.
  auto guarded = plan_item(Safety::safe, true, true);
  AiItemAnalysisResult v{"id", "ai", "s", R::safe_to_clean, 95, {}, {}, "p"};
  bound_plan_item_verdict(v, guarded, local_plan_item_verdict(guarded));
  EXPECT_EQ(v.recommendation, R::do_not_clean);
  EXPECT_EQ(v.confidence, 76);
  EXPECT_EQ(v.warnings,
            std::vector<std::string>{"AI 不能把保护、高风险或需确认项目升级为安全项。"});
}

TEST(RedactEvidenceLine, ReplacesLocalPathsWholeWordByWord) {
  struct Case {
    const char* line;
    const char* sent;
  } cases[] = {
      {"found under folder /Users/a/Caches", "found under folder [local-path]"},
      {"see ~/Library/x", "see [local-path]"},
      {"Library/b a/Library/b ~", "Library/b [local-path] ~"},
      {"file /Users/a/My Files/x.pdf here", "file [local-path] [local-path] here"},
      {"/Users/a/My Docs/sub dir/x.pdf", "[local-path] [local-path] [local-path]"},
      {"  \t\u3000 ", ""},
      {"size\u3000 12 MB", "size 12 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_evidence_line(c.line), c.sent) << c.line;
}

TEST(ItemVerdictPrompt, CarriesNoIdOrPath) {
  ScanResult scan;
  scan.scan_id = "scan-1";
  scan.scanned_at = "2026-01-01T00:00:00+00:00";
  Category category;
  category.id = "caches";
  auto item = scan_item(Safety::safe, true, true);
  // Longer than the prompt allows. The closing quote in the text searched for below proves that
  // exactly 160 characters are sent.
  item.rule_description = std::string(500, 'd');
  auto prompt = scan_item_prompt(scan_item_payload(scan, category, item, {}));
  EXPECT_EQ(prompt.find("/home/a"), std::string::npos);
  EXPECT_EQ(prompt.find("~/.cache"), std::string::npos);
  EXPECT_NE(prompt.find("\"description\":\"" + std::string(160, 'd') + "\""), std::string::npos);
  // An unset hint is sent as an empty string, but an unset cleanup mode as null.
  EXPECT_NE(prompt.find("\"aiHint\":\"\",\"cleanupMode\":null"), std::string::npos);
  EXPECT_NE(prompt.find("\"scan\":{\"scanId\":\"scan-1\",\"scannedAt\""), std::string::npos);

  DeepCleanPlan plan;
  plan.id = "plan-1";
  auto plan_entry = plan_item(Safety::safe, true, false);
  // The evidence names the item's full path, so the line has to go out with the marker in its
  // place.
  plan_entry.evidence = {"found /home/a/.cache/y"};
  auto plan_prompt = plan_item_prompt(plan_item_payload(plan, plan_entry, {}));
  EXPECT_EQ(plan_prompt.find("deep-clean-0123"), std::string::npos);
  EXPECT_EQ(plan_prompt.find("/home/a"), std::string::npos);
  // This search covers both forms of the path, as each contains ".cache".
  EXPECT_EQ(plan_prompt.find(".cache"), std::string::npos);
  EXPECT_NE(plan_prompt.find("\"evidence\":[\"found [local-path]\"]"), std::string::npos);
  EXPECT_NE(plan_prompt.find("\"meta\":null"), std::string::npos);
}

}  // namespace
}  // namespace pt
