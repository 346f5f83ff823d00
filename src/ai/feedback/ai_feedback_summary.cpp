/*
 * Condenses reactions into a style, ranked categories and apps, and notes, and converts that
 * summary to and from JSON. summarize_ai_feedback runs each record through count, which looks the
 * rating up in a table and raises counters in a Tally; the totals are then compared, ranked by
 * top_counted_names and joined into notes. The result depends on the records alone, and on their
 * order only for updated_at.
 */
#include "ai/feedback/ai_feedback_summary.hpp"

#include <algorithm>

#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

// In the order ai_feedback_summary_record_json writes them, which is also the order of the nine
// values in the array form; keep the two alike.
const std::vector<std::string> kSummaryKeys = {"sampleSize",
                                               "updatedAt",
                                               "cleanupStyle",
                                               "oftenAcceptedCategories",
                                               "oftenRejectedCategories",
                                               "protectedApps",
                                               "preferManualReview",
                                               "avoidSmallItemsBelowBytes",
                                               "notes"};

// aggressive and conservative count complaints about the advice, not wishes for it. The maps are
// keyed by category id for accepted and rejected, and by app name for protect.
struct Tally {
  std::uint64_t aggressive = 0, conservative = 0, review = 0, small = 0;
  std::map<std::string, std::uint64_t> accepted, rejected, protect;
};

// The table below fills these flags by position, so a new flag needs its value at the same place
// in each row. A too-aggressive rating, for example, sets reject, aggressive, review and
// small_complaint.
struct RatingEffect {
  const char* rating;
  bool accept, reject, protect, aggressive, conservative, review, small_complaint;
};

// Which counters each counted rating moves; other ratings count only in the sample size.
constexpr RatingEffect kEffects[] = {
    {"useful", true, false, false, false, false, false, false},
    {"prefer-more", true, false, false, false, true, false, false},
    {"prefer-less", false, true, false, true, false, true, true},
    {"too-aggressive", false, true, false, true, false, true, true},
    {"too-conservative", false, false, false, false, true, false, false},
    {"inaccurate", false, true, false, false, false, false, true},
    {"protect", false, false, true, false, false, true, false},
};

void count(Tally& t, const AiRecommendationFeedback& r) {
  for (const auto& e : kEffects) {
    if (r.rating != e.rating) continue;
    // A blank id or name would become an entry of its own in the ranking, so such a record moves
    // only the plain counters.
    bool has_category = r.category_id && !r.category_id->empty();
    bool has_app = r.app_name && !r.app_name->empty();
    if (e.accept && has_category) ++t.accepted[*r.category_id];
    if (e.reject && has_category) ++t.rejected[*r.category_id];
    if (e.protect && has_app) ++t.protect[*r.app_name];
    t.aggressive += e.aggressive;
    t.conservative += e.conservative;
    t.review += e.review;
    // An absent size range compares unequal to the text, so a complaint without a size does not
    // count as one about a small item.
    if (e.small_complaint && r.size_range == "under-200mb") ++t.small;
    return;
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace

std::vector<std::string> top_counted_names(const std::map<std::string, std::uint64_t>& counts) {
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  for (const auto& [name, n] : counts)
    if (n >= 1) entries.emplace_back(name, n);
  // The map is already in byte order, so a stable sort by count keeps ties in it.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  // Counts of a 2, b 3 and c 2 are now ordered b, a, c.
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (out.size() == 5) break;
    out.push_back(e.first);
  }
  return out;
}

AiFeedbackSummary summarize_ai_feedback(const std::vector<AiRecommendationFeedback>& records) {
  AiFeedbackSummary s;
  // With no records the defaults stand, among them prefer_manual_review = true and an absent
  // updated_at.
  if (records.empty()) return s;
  Tally t;
  for (const auto& r : records) count(t, r);
  s.sample_size = records.size();
  s.updated_at = records.front().created_at;
  // The style answers the complaints, so it points the other way: 2 aggressive against 1
  // conservative gives "conservative", 1 against 2 gives "proactive", and a tie gives "neutral".
  s.cleanup_style = t.aggressive > t.conservative   ? "conservative"
                    : t.conservative > t.aggressive ? "proactive"
                                                    : "neutral";
  // Accepted and rejected are ranked apart, so a category with both kinds of rating can appear in
  // both lists.
  s.often_accepted_categories = top_counted_names(t.accepted);
  s.often_rejected_categories = top_counted_names(t.rejected);
  s.protected_apps = top_counted_names(t.protect);
  // One prefer-less, too-aggressive or protect rating is enough to set this; a history of useful
  // ratings alone turns it off.
  s.prefer_manual_review = t.review > 0 || s.cleanup_style == "conservative";
  // A single complaint is not enough. kSmallItemBytes equals the limit below which
  // feedback_size_range answers "under-200mb", so the two must change together.
  if (t.small >= 2) s.avoid_small_items_below_bytes = kSmallItemBytes;
  if (s.cleanup_style == "conservative")
    s.notes.push_back("用户多次认为 AI 建议偏激进，推荐时应更强调人工确认。");
  else if (s.cleanup_style == "proactive")
    s.notes.push_back("用户多次认为 AI 建议偏保守，可适度提高低风险项目的推荐优先级。");
  if (!s.often_accepted_categories.empty())
    s.notes.push_back("用户更常接受这些分类的 AI 建议：" + joined(s.often_accepted_categories) +
                      "。");
  if (!s.often_rejected_categories.empty())
    s.notes.push_back("用户更常拒绝这些分类的 AI 建议：" + joined(s.often_rejected_categories) +
                      "。");
  if (!s.protected_apps.empty())
    s.notes.push_back("用户倾向保护这些应用相关数据：" + joined(s.protected_apps) + "。");
  return s;
}

Json ai_feedback_summary_record_json(const AiFeedbackSummary& s) {
  Json out = Json::object();
  out["sampleSize"] = s.sample_size;
  out["updatedAt"] = optional_to_json(s.updated_at);
  out["cleanupStyle"] = s.cleanup_style;
  out["oftenAcceptedCategories"] = s.often_accepted_categories;
  out["oftenRejectedCategories"] = s.often_rejected_categories;
  out["protectedApps"] = s.protected_apps;
  out["preferManualReview"] = s.prefer_manual_review;
  out["avoidSmallItemsBelowBytes"] = optional_to_json(s.avoid_small_items_below_bytes);
  out["notes"] = s.notes;
  return out;
}

SortedJson ai_feedback_summary_to_json(const AiFeedbackSummary& s) {
  return sorted(ai_feedback_summary_record_json(s));
}

Result<AiFeedbackSummary> read_ai_feedback_summary(const Json& value) {
  const std::string expected = "struct AiFeedbackSummary";
  auto object = record_as_object(value, expected, kSummaryKeys, kSummaryKeys.size());
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  if (in.error()) return fail(*in.error());
  AiFeedbackSummary s;
  Status st;
  // cleanupStyle is taken as any text, and only updatedAt and avoidSmallItemsBelowBytes may be
  // absent.
  if (!(st = read_required(in, "sampleSize", s.sample_size, read_u64)) ||
      !(st = read_optional(in, "updatedAt", s.updated_at, read_string)) ||
      !(st = read_required(in, "cleanupStyle", s.cleanup_style, read_string)) ||
      !(st = read_required(in, "oftenAcceptedCategories", s.often_accepted_categories,
                           read_string_list)) ||
      !(st = read_required(in, "oftenRejectedCategories", s.often_rejected_categories,
                           read_string_list)) ||
      !(st = read_required(in, "protectedApps", s.protected_apps, read_string_list)) ||
      !(st = read_required(in, "preferManualReview", s.prefer_manual_review, read_bool)) ||
      !(st = read_optional(in, "avoidSmallItemsBelowBytes", s.avoid_small_items_below_bytes,
                           read_u64)) ||
      !(st = read_required(in, "notes", s.notes, read_string_list)))
    return fail(st.error());
  return s;
}

}  // namespace pt
