#pragma once
// Reading the JSON a language model writes inside its reply text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

// From the first "{" to the last "}" inclusive; none when there is no such stretch.
std::optional<std::string_view> find_json_object(std::string_view text);

// `key` of an object as a list of trimmed, non-blank texts: a string gives one entry,
// an array its string elements; anything else gives none.
std::vector<std::string> read_text_list_field(const Json& value, const std::string& key);

}  // namespace pt
