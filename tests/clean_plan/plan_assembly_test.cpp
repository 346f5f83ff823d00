/*
 * Builds candidates by hand, passes them to add_item_to_group to fill a PlanDraft, and hands the
 * draft's groups to finish_deep_clean_plan, whose result is then checked. Between them these two
 * steps decide what stays: excluded paths are marked as protected, duplicates and folders around
 * selected items drop out, and the rest is ordered and summed. The draft remembers earlier claims,
 * so the order of the add calls matters and each scenario starts from a fresh draft. Tests that
 * depend on links, odd names or file identity create real files in a temporary home.
 */
#include "clean_plan/plan_assembly.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "lib/prefs.hpp"
#include "support/temp_home.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Sets real_path to the path as given, without resolving links, and leaves risk, confidence, meta
// and the rule version at their defaults.
DeepCleanItem item(const std::string& path, const std::string& group,
                   std::optional<std::string> rule, std::uint64_t size, bool selected,
                   std::string label = "") {
  DeepCleanItem out;
  // The id is fixed here from the path text. A test that edits out.path later keeps this earlier
  // id.
  out.id = deep_clean_item_id(path);
  out.path = path;
  out.real_path = path;
  out.label = label.empty() ? path : label;
  out.group_id = group;
  out.size_bytes = size;
  out.default_selected = selected;
  out.reason = "原因";
  out.rule_id = std::move(rule);
  return out;
}

// Keeps plan order, group by group, so comparing the result with a list checks the order too.
std::vector<std::string> paths_of(const DeepCleanPlan& plan) {
  std::vector<std::string> out;
  for (const auto& g : plan.groups)
    for (const auto& i : g.items) out.push_back(i.path);
  return out;
}

// The pointer leads into the plan itself, so it must not be used after that plan is reassigned or
// destroyed.
const DeepCleanItem* find(const DeepCleanPlan& plan, const std::string& path) {
  for (const auto& g : plan.groups)
    for (const auto& i : g.items)
      if (i.path == path) return &i;
  return nullptr;
}

// Pins exact ids, which depend on the path text alone. Changing the hash would give every path a
// different id.
TEST(DeepCleanItemId, FnvOfThePathText) {
  EXPECT_EQ(deep_clean_item_id(""), "deep-clean-cbf29ce484222325");
  EXPECT_EQ(deep_clean_item_id("a"), "deep-clean-af63dc4c8601ec8c");
  EXPECT_EQ(deep_clean_item_id("foobar"), "deep-clean-85944171f73967e8");
  EXPECT_TRUE(std::regex_match(deep_clean_item_id("/Users/x/Library/Caches/y"),
                               std::regex("deep-clean-[0-9a-f]{16}")));
}

// Varies just the rule, so path, group, size and selection cannot explain the differences. The
// higher number wins a conflict: further down, a preset at 30 displaces a discovered folder at 10.
TEST(DeepCleanItemPriority, ByRule) {
  EXPECT_EQ(deep_clean_item_priority(item("/a", "app-cache", "app-cache-discovery", 1, true)), 10);
  EXPECT_EQ(deep_clean_item_priority(item("/a", "app-cache", std::nullopt, 1, true)), 15);
  EXPECT_EQ(deep_clean_item_priority(item("/a", "app-cache", "zorv-app-leftover", 1, true)), 20);
  EXPECT_EQ(deep_clean_item_priority(item("/a", "app-cache", "installer-artifact:x", 1, true)), 25);
  EXPECT_EQ(deep_clean_item_priority(item("/a", "app-cache", "zorv-preset:browser", 1, true)), 30);
}

// The outer Google folder is dropped although it was added last and is larger, 20 bytes against
// 10. Its group is then empty and disappears, leaving one group.
TEST(DeepCleanPlanAssembly, ContainersAreDropped) {
  test::TempHome home;
  std::string google = home.write("Library/Caches/Google/Chrome/f", "x");
  PlanDraft draft;
  Prefs prefs = default_prefs();
  add_item_to_group(
      draft, prefs,
      item(home.path("Library/Caches/Google/Chrome"), "browsers", "zorv-preset:browser", 10, true));
  add_item_to_group(
      draft, prefs,
      item(home.path("Library/Caches/Google"), "app-cache", "app-cache-discovery", 20, true));
  auto plan = finish_deep_clean_plan(draft.groups, "t");
  EXPECT_EQ(paths_of(plan), std::vector<std::string>{home.path("Library/Caches/Google/Chrome")});
  ASSERT_EQ(plan.groups.size(), 1u);
  EXPECT_EQ(plan.groups[0].id, "browsers");
}

TEST(DeepCleanPlanAssembly, NamesThatAreNotUtf8AreNeverPlanned) {
  // Two such names share one text form and therefore one id.
  test::TempHome home;
  // The files are created under their raw bytes, so the file system running this test must accept
  // names that are not UTF-8.
  std::string a = home.write("Library/Caches/bad\xff", "x");
  std::string b = home.write("Library/Caches/bad\xfe", "x");
  PlanDraft draft;
  Prefs prefs = default_prefs();
  DeepCleanItem first = item(a, "app-cache", "app-cache-discovery", 10, true);
  // Just the displayed path becomes replacement text; real_path keeps the raw bytes that name the
  // file on disk.
  first.path = lossy_utf8(a);
  DeepCleanItem second = item(b, "app-cache", "app-cache-discovery", 10, true);
  second.path = lossy_utf8(b);
  // Without this collision the test would not cover the case it is about, so it stops here if the
  // ids differ.
  ASSERT_EQ(deep_clean_item_id(first.path), deep_clean_item_id(second.path));
  add_item_to_group(draft, prefs, first);
  add_item_to_group(draft, prefs, second);
  add_item_to_group(
      draft, prefs,
      item(home.write("Library/Caches/good", "x"), "app-cache", "app-cache-discovery", 10, true));
  auto plan = finish_deep_clean_plan(draft.groups, "t");
  EXPECT_EQ(paths_of(plan), std::vector<std::string>{home.path("Library/Caches/good")});
}

TEST(DeepCleanPlanAssembly, UserLogsAreDroppedOnlyWhenSomethingSelectedIsInside) {
  test::TempHome home;
  home.write("Library/Logs/CoreSimulator/x", "x");
  home.write("Library/Logs/a.log", "x");
  // Each run gets its own draft; otherwise the claims of the first run would block the same paths
  // in the second.
  auto run = [&](const Prefs& prefs) {
    PlanDraft draft;
    add_item_to_group(draft, prefs,
                      item(home.path("Library/Logs/CoreSimulator"), "developer-tools",
                           "zorv-preset:developer_logs", 5, true));
    add_item_to_group(
        draft, prefs,
        item(home.path("Library/Logs"), "user-essentials", "zorv-preset:system_logs", 9, true));
    return finish_deep_clean_plan(draft.groups, "t");
  };
  // Both items arrive selected. CoreSimulator stays selected, so the Logs folder around it goes.
  auto plan = run(default_prefs());
  EXPECT_EQ(paths_of(plan), std::vector<std::string>{home.path("Library/Logs/CoreSimulator")});

  Prefs excluded = default_prefs();
  // The entry is written with a tilde while the items carry full paths, so this also checks that
  // the home folder is expanded.
  excluded.excludedPaths = {"~/Library/Logs/CoreSimulator"};
  plan = run(excluded);
  const auto* inner = find(plan, home.path("Library/Logs/CoreSimulator"));
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->is_protected);
  EXPECT_FALSE(inner->default_selected);
  EXPECT_TRUE(inner->requires_confirmation);
  // The protection note is appended to the item's own reason after a space and does not replace
  // it.
  EXPECT_EQ(inner->reason, "原因 已被排除路径保护。");
  // The outer folder holds an excluded path, so it is protected and stays (unselected).
  const auto* outer = find(plan, home.path("Library/Logs"));
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(outer->is_protected);
}

TEST(DeepCleanPlanAssembly, OneItemPerFileIdentity) {
  test::TempHome home;
  std::string a = home.write("Downloads/a.dmg", "1234");
  std::string b = home.path("Desktop/a.dmg");
  fs::create_directories(home.path("Desktop"));
  // A hard link gives one file two names. Neither is a link to the other, so comparing path text
  // would not reveal the duplicate.
  ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
  std::string real = home.write("Library/Caches/Real/f", "x");
  fs::create_symlink(home.path("Library/Caches/Real"), home.path("Library/Caches/Alias"));

  PlanDraft draft;
  Prefs prefs = default_prefs();
  add_item_to_group(draft, prefs,
                    item(a, "installer-cache", "installer-artifact:downloaded-package", 4, false));
  add_item_to_group(draft, prefs,
                    item(b, "installer-cache", "installer-artifact:downloaded-package", 4, false));
  // A discovered folder and a preset reaching it through a link: the preset wins.
  add_item_to_group(
      draft, prefs,
      item(home.path("Library/Caches/Real"), "app-cache", "app-cache-discovery", 1, true));
  add_item_to_group(draft, prefs,
                    item(home.path("Library/Caches/Alias"), "app-cache", "zorv-preset:x", 1, true));
  // The same text twice: the first claim wins whatever the priority.
  add_item_to_group(draft, prefs, item(a, "installer-cache", "zorv-preset:y", 4, true));
  // Five offers leave two items. The two .dmg names tie at priority 25 and the first added stays;
  // Alias at 30 beats Real at 10.
  auto plan = finish_deep_clean_plan(draft.groups, "t");
  auto paths = paths_of(plan);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{home.path("Downloads/a.dmg"),
                                             home.path("Library/Caches/Alias")}));
  // The later offer of the same path was selected and had priority 30. An unselected item here
  // shows that it did not replace the first claim.
  EXPECT_FALSE(find(plan, a)->default_selected);
}

TEST(DeepCleanPlanAssembly, OrderTotalsAndShape) {
  test::TempHome home;
  PlanDraft draft;
  Prefs prefs = default_prefs();
  // One name serves as path, label and rule suffix. Nothing is created on disk, so these items
  // also show that a missing path does not by itself remove an item.
  auto add = [&](const std::string& name, const std::string& group, std::uint64_t size,
                 bool selected) {
    add_item_to_group(draft, prefs,
                      item(home.path(name), group, "zorv-preset:" + name, size, selected, name));
  };
  add("b", "app-cache", 5, false);
  add("a", "app-cache", 5, false);
  add("c", "app-cache", 1, true);
  add("d", "app-cache", 7, false);
  add("zero", "app-cache", 0, true);
  add("logs-item", "logs", 3, true);  // the logs group exists, so it is kept
  add("t", "trash", 2, false);
  add("nowhere", "no-such-group", 4, true);
  auto plan = finish_deep_clean_plan(draft.groups, "2026-01-01T00:00:00+00:00");

  ASSERT_EQ(plan.groups.size(), 3u);
  EXPECT_EQ(plan.groups[0].id, "app-cache");
  EXPECT_EQ(plan.groups[1].id, "logs");
  EXPECT_EQ(plan.groups[2].id, "trash");
  std::vector<std::string> labels;
  for (const auto& i : plan.groups[0].items) labels.push_back(i.label);
  // Selected items come first, so c leads with 1 byte. Then size decides, largest first, giving d
  // with 7; a and b tie at 5 and fall back to label order although b was added first. The
  // zero-byte item is gone.
  EXPECT_EQ(labels, (std::vector<std::string>{"c", "d", "a", "b"}));
  EXPECT_EQ(plan.groups[0].total_bytes, 18u);
  EXPECT_EQ(plan.groups[0].selected_bytes, 1u);
  // 18 + 3 + 2 = 23, and the selected part is 1 + 3 = 4. The item of the unknown group counts
  // nowhere; it would have made these 27 and 8.
  EXPECT_EQ(plan.total_bytes, 23u);
  EXPECT_EQ(plan.selected_bytes, 4u);
  EXPECT_EQ(plan.item_count, 6u);
  EXPECT_EQ(plan.selected_count, 2u);
  // The id has the form of a version 4 UUID, whose value differs between plans, so just its shape
  // can be checked.
  EXPECT_TRUE(std::regex_match(
      plan.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(plan.scanned_at, "2026-01-01T00:00:00+00:00");

  auto json = deep_clean_plan_to_json(plan);
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  // Keys are compared in iteration order, so the JSON object must keep insertion order; a sorted
  // one would begin with "groups".
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "scannedAt", "totalBytes", "selectedBytes",
                                            "itemCount", "selectedCount", "groups"}));
  const auto& j = json["groups"][0]["items"][0];
  keys.clear();
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "path", "displayPath", "label", "groupId", "kind",
                                            "sizeBytes", "risk", "confidence", "evidence", "reason",
                                            "defaultSelected", "requiresConfirmation", "protected",
                                            "ruleId", "ruleVersion", "meta"}));
  // Unset optional fields are written as null, not left out, so each item has the same set of
  // keys.
  EXPECT_TRUE(j["meta"].is_null());
  EXPECT_TRUE(j["ruleVersion"].is_null());
  EXPECT_EQ(j["risk"], "careful");
  EXPECT_EQ(j["confidence"], "medium");
}

TEST(DeepCleanPlanAssembly, EmptyPlan) {
  // The standard groups exist before anything is added; those still empty at the end are removed.
  auto plan = finish_deep_clean_plan(make_deep_clean_groups(), "t");
  EXPECT_TRUE(plan.groups.empty());
  EXPECT_EQ(plan.item_count, 0u);
  EXPECT_EQ(plan.selected_count, 0u);
  EXPECT_EQ(plan.total_bytes, 0u);
  EXPECT_EQ(plan.selected_bytes, 0u);
}

TEST(DeepCleanPlanAssembly, TheProgramsOwnFilesAreNeverPlanned) {
  test::TempHome home;
  home.write("Library/Application Support/com.varlo.pellacor/logs/a.txt", "x");
  PlanDraft draft;
  add_item_to_group(draft, default_prefs(),
                    item(home.path("Library/Application Support/com.varlo.pellacor"),
                         "app-leftovers", "zorv-app-leftover", 10, false));
  // Offers a folder beneath the first one as well, so matching the top folder's exact path would
  // not be enough.
  add_item_to_group(draft, default_prefs(),
                    item(home.path("Library/Application Support/com.varlo.pellacor/logs"),
                         "app-leftovers", "zorv-app-leftover", 10, false));
  EXPECT_TRUE(finish_deep_clean_plan(draft.groups, "t").groups.empty());
}

}  // namespace
}  // namespace pt
