#pragma once
// Text helpers every AI prompt uses: what leaves for a provider is valid UTF-8, cut on
// character boundaries, and never carries a folder path in place of a name.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ai/feedback/ai_feedback_summary.hpp"
#include "util/json.hpp"

namespace pt {

// Invalid UTF-8 sequences become U+FFFD, so the JSON writer never meets them.
std::string prompt_text(std::string_view text);
// The first `limit` characters (Unicode scalar values) of `prompt_text(text)`.
std::string prompt_text_cut(std::string_view text, std::size_t limit);
// A present text as `prompt_text`, an absent one as null.
Json prompt_text_or_null(const std::optional<std::string>& text);
// A name as the provider may see it: a name holding "/" (a scanner's fallback to the
// whole path) is sent as its last non-empty component.
std::string prompt_name(std::string_view name);
// The prompts' "userFeedback" member: {"enabled": any feedback recorded, "summary": ...}.
SortedJson user_feedback_prompt_json(const AiFeedbackSummary& summary);

}  // namespace pt
