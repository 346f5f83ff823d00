/*
 * Cuts the JSON stretch out of a model's free text and reads lists of texts from the parsed value
 * leniently.
 */
#include "ai/ai_reply_json.hpp"

#include "util/text.hpp"

namespace pt {

// The stretch is not checked to be JSON: "{a} and {b}" comes back whole, so the caller's parser
// has to refuse it. The view borrows from text and must not outlive it.
std::optional<std::string_view> find_json_object(std::string_view text) {
  auto open = text.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  auto close = text.rfind('}');
  if (close == std::string_view::npos || close < open) return std::nullopt;
  return text.substr(open, close - open + 1);
}

std::vector<std::string> read_text_list_field(const Json& value, const std::string& key) {
  std::vector<std::string> out;
  if (!value.is_object()) return out;
  auto it = value.find(key);
  if (it == value.end()) return out;
  // Unfit elements are skipped rather than failing the list: [" a ", 3, " "] gives just "a".
  auto add = [&](const Json& element) {
    if (!element.is_string()) return;
    auto text = trim_white_space(element.get_ref<const std::string&>());
    if (!text.empty()) out.push_back(std::move(text));
  };
  if (it->is_string()) add(*it);
  if (it->is_array())
    for (const auto& element : *it) add(element);
  return out;
}

}  // namespace pt
