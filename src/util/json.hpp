#pragma once
// JSON conventions: typed records keep declaration order (Json), objects built at
// run time keep their keys sorted by bytes (SortedJson). Reading is strict.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace pt {

using Json = nlohmann::ordered_json;
using SortedJson = nlohmann::json;

struct JsonParseError {
  std::string message;
  // First-level member of the top object in which the error lies; empty when the
  // error is not inside a member (syntax errors, or a top value that is not an object).
  std::string top_key;
};

struct ParseOptions {
  // The bridge's argument objects keep the last of a repeated first-level key;
  // records never accept a repeated key.
  bool allow_duplicate_top_keys = false;
  std::size_t max_depth = 256;
};

std::expected<Json, JsonParseError> parse_json(std::string_view text, ParseOptions options = {});

// Convenience: strict parse, error as text.
Result<Json> parse_json_text(std::string_view text);

// Two-space indentation, no final line break.
std::string to_pretty(const Json& value);
// The text to_pretty gives `value` where it stands `level` levels deep in a larger
// value, so parts of one text can be written apart and joined.
std::string to_pretty_at(const Json& value, int level);
std::string to_compact(const Json& value);
// The compact text of a text written by to_pretty, the layout's white space outside
// strings dropped: one rendering then serves both forms.
std::string compact_from_pretty(std::string_view pretty);
std::string to_compact(const SortedJson& value);

// Runtime objects: keys ascending by bytes, recursively.
SortedJson sorted(const Json& value);

// A 32-bit progress number in its shortest round-trip form ("0.0", "0.33333334");
// null when not finite.
Json progress_value(float value);

}  // namespace pt
