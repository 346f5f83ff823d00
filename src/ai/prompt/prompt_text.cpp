/*
 * Prepares text for prompts: each function passes its input through the same UTF-8 repair, alone
 * or combined with cutting, null handling or path trimming.
 */
#include "ai/prompt/prompt_text.hpp"

#include "util/text.hpp"

namespace pt {

std::string prompt_text(std::string_view text) {
  return lossy_utf8(text);
}

// Repair comes before the cut, so a replacement character counts towards `limit` like any other.
std::string prompt_text_cut(std::string_view text, std::size_t limit) {
  return first_code_points(lossy_utf8(text), limit);
}

Json prompt_text_or_null(const std::optional<std::string>& text) {
  return text ? Json(prompt_text(*text)) : Json(nullptr);
}

// "/Applications/Foo.app/" gives "Foo.app"; a name made only of slashes gives "".
std::string prompt_name(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == '/') --end;
  std::string_view trimmed = name.substr(0, end);
  std::size_t slash = trimmed.rfind('/');
  if (slash != std::string_view::npos) trimmed.remove_prefix(slash + 1);
  return lossy_utf8(trimmed);
}

SortedJson user_feedback_prompt_json(const AiFeedbackSummary& summary) {
  SortedJson out = SortedJson::object();
  // The summary is written even when this is false.
  out["enabled"] = summary.sample_size != 0;
  out["summary"] = ai_feedback_summary_to_json(summary);
  return out;
}

}  // namespace pt
