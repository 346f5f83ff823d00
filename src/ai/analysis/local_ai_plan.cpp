/*
 * Builds a cleaning recommendation from the scan and the user's message by fixed rules, without
 * calling a provider. The message can set a size target and can narrow the choice to developer
 * items. Removable items that the preferences do not exclude are ranked, then taken in order until
 * the target or a count limit is reached, and the choice fills the plan's ids, details, warnings
 * and summary. The id index holds pointers into the caller's categories, so these must stay alive
 * and unchanged while an index is in use.
 */
#include "ai/analysis/local_ai_plan.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include "ai/default_item_reason.hpp"
#include "lib/exclusions.hpp"
#include "util/app_paths.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::size_t kUntargetedLimit = 12;
constexpr std::size_t kItemLimit = 20;
constexpr std::size_t kWarningLimit = 5;
constexpr std::size_t kExcludedLimit = 80;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The first run of digits and points; parsed when it has a digit and at most one point.
std::optional<double> first_number(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && !is_digit(text[start]) && text[start] != '.') ++start;
  std::size_t end = start;
  while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
  std::string run(text.substr(start, end - start));
  // none_of also holds for an empty run, so text without a number ends here too. "1.5" passes,
  // "1.2.3" does not.
  if (std::count(run.begin(), run.end(), '.') > 1 || std::none_of(run.begin(), run.end(), is_digit))
    return std::nullopt;
  // from_chars ignores the locale (GTK sets the user's, where the point may be a comma).
  double value = 0;
  // A number outside the range of double leaves value at 0, which message_size_target then returns
  // as no target.
  std::from_chars(run.data(), run.data() + run.size(), value);
  return value;
}

// Safe first, then selected, stale, older and larger items.
bool plan_order(const CleanItem* a, const CleanItem* b) {
  // This compares the enumerators, so the order in which Safety declares its values decides the
  // ranking.
  if (a->safety != b->safety) return a->safety < b->safety;
  if (a->selected != b->selected) return a->selected;
  if (a->stale != b->stale) return a->stale;
  if (a->days_ago != b->days_ago) return a->days_ago > b->days_ago;
  // Items equal in all five respects compare false both ways, as a sort predicate must, and
  // stable_sort then keeps their scan order.
  return a->size > b->size;
}

bool wants_developer_items(std::string_view message, const std::string& lower) {
  return message.find("开发") != std::string_view::npos ||
         lower.find("xcode") != std::string::npos || lower.find("node") != std::string::npos;
}

}  // namespace

std::uint64_t message_size_target(std::string_view message) {
  std::string lower = unicode_lower(message);
  auto number = first_number(lower);
  if (!number) return 0;
  // The unit may stand anywhere in the message, and "tb" is tested first. "500 mb" gives 500 *
  // 1048576 = 524288000, a bare "20" gives 21474836480.
  double unit = lower.find("tb") != std::string::npos   ? 1099511627776.0
                : lower.find("mb") != std::string::npos ? 1048576.0
                                                        : 1073741824.0;
  double bytes = *number * unit;
  // The bound is 2^64. Converting a double that large to a 64-bit integer is undefined, so such
  // values are pinned to the maximum.
  if (!(bytes < 18446744073709551616.0)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(bytes);
}

std::string item_reason(const CleanItem& item) {
  // A reason that is present but empty is still used; the default applies when the field is unset.
  return item.reason ? lossy_utf8(*item.reason) : default_item_reason(item);
}

bool is_developer_item(const CleanItem& item) {
  // The kind is matched as written, while the path is lowercased first so that "Xcode" matches
  // too.
  if (item.kind.find("dev") != std::string::npos) return true;
  std::string lower = unicode_lower(item.path);
  return lower.find("xcode") != std::string::npos || lower.find("node") != std::string::npos;
}

std::map<std::string, const CleanItem*> index_items_by_id(const std::vector<Category>& categories,
                                                          const Prefs& prefs) {
  std::map<std::string, const CleanItem*> index;
  for (const auto& category : categories)
    for (const auto& item : category.items)
      if (!is_item_excluded(item.path, item.app, prefs)) index[item.id] = &item;
  return index;
}

std::uint64_t sum_item_sizes(const std::vector<std::string>& ids,
                             const std::map<std::string, const CleanItem*>& index) {
  // An id outside the index adds nothing, and an id listed twice is counted twice.
  std::uint64_t total = 0;
  for (const auto& id : ids)
    if (auto it = index.find(id); it != index.end())
      total = saturating_add(total, it->second->size);
  return total;
}

AiRecommendationItem recommendation_item(const CleanItem& item, std::string reason) {
  return {item.id, lossy_utf8(item.name), item.size, item.safety, std::move(reason)};
}

AiAnalysisResult build_local_ai_plan(std::string_view message,
                                     const std::vector<Category>& categories, const Prefs& prefs) {
  const std::uint64_t target = message_size_target(message);

  std::vector<const CleanItem*> candidates;
  for (const auto& category : categories)
    for (const auto& item : category.items)
      if (item.removable && !is_item_excluded(item.path, item.app, prefs))
        candidates.push_back(&item);
  std::stable_sort(candidates.begin(), candidates.end(), plan_order);
  // erase_if keeps the sorted order of what remains. The list may become empty, and the plan then
  // recommends nothing.
  if (wants_developer_items(message, unicode_lower(message)))
    std::erase_if(candidates, [](const CleanItem* item) { return !is_developer_item(*item); });

  std::vector<const CleanItem*> chosen;
  std::uint64_t total = 0;
  for (const CleanItem* item : candidates) {
    if (item->safety == Safety::risky) continue;
    // Checked before adding, so the last item may pass the target: with a target of 100 and sizes
    // 60, 70 and 10, the plan takes 60 and 70 and stops at 130.
    if (target > 0 && total >= target) break;
    total = saturating_add(total, item->size);
    chosen.push_back(item);
    // The count limit holds only without a target; with one, the plan takes as many items as it
    // needs.
    if (target == 0 && chosen.size() == kUntargetedLimit) break;
  }

  AiAnalysisResult plan;
  std::set<std::string> recommended;
  for (const CleanItem* item : chosen) {
    plan.recommended_item_ids.push_back(item->id);
    recommended.insert(item->id);
    if (plan.items.size() < kItemLimit)
      plan.items.push_back(recommendation_item(*item, item_reason(*item)));
    if (item->safety != Safety::safe && plan.risk_warnings.size() < kWarningLimit)
      plan.risk_warnings.push_back(lossy_utf8(item->name) +
                                   " 需要确认，删除前建议查看路径和来源。");
  }
  // Filled in scan order with whatever was not chosen, so risky, non-removable and
  // preference-excluded items appear here beside the ones left over.
  for (const auto& category : categories)
    for (const auto& item : category.items)
      if (plan.excluded_item_ids.size() < kExcludedLimit && !recommended.contains(item.id))
        plan.excluded_item_ids.push_back(item.id);
  plan.reasoning = {"优先选择可重建缓存和长期未使用项目。", "大文件和应用残留保留用户确认步骤。",
                    "已排除用户配置的路径和不可移除项目。"};
  plan.target_freed_bytes = total;
  plan.requires_user_review = std::any_of(plan.items.begin(), plan.items.end(),
                                          [](const auto& i) { return i.safety != Safety::safe; });
  if (total == 0)
    plan.summary = "当前扫描结果里没有找到适合直接推荐清理的项目。建议重新扫描或放宽筛选条件。";
  else if (target > 0)
    plan.summary =
        "按你的目标，我推荐先清理 " + format_size_text(total) + "，优先选择低风险和可重建数据。";
  else
    plan.summary =
        "基于最近一次扫描，我推荐先处理 " + format_size_text(total) + " 的低风险或可确认项目。";
  return plan;
}

}  // namespace pt
