#pragma once
// Strict reading of typed records from JSON, with serde-style messages:
// "missing field `x`", "invalid type: string \"a\", expected u16",
// "invalid value: integer `70000`, expected u16".
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/json.hpp"

namespace pt {

// "string \"abc\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null",
// "map", "sequence".
std::string json_kind_text(const Json& value);
std::string invalid_type(const Json& value, const std::string& expected);

Result<std::string> read_string(const Json& value);
Result<bool> read_bool(const Json& value);
// `type_name` is the expected-type word of the message ("u16", "u32", "u64", "i64").
Result<std::int64_t> read_integer(const Json& value, std::int64_t min, std::uint64_t max,
                                  const std::string& type_name);
Result<std::uint64_t> read_u64(const Json& value);
Result<std::vector<std::string>> read_string_list(const Json& value);

// A sequence whose every element `read` (a function Json -> Result<T>) accepts; the
// first refusal is the error.
template <class Read, class T = typename std::invoke_result_t<Read&, const Json&>::value_type>
Result<std::vector<T>> read_list(const Json& value, Read read) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto x = read(element);
    if (!x) return fail(x.error());
    out.push_back(std::move(*x));
  }
  return out;
}

// Reads members of one object. Unknown members are skipped unless `deny_unknown`.
class ObjectReader {
 public:
  // `expected` describes the record for a wrong-type message ("struct Prefs").
  ObjectReader(const Json& value, std::string expected);
  // Error when the value is not an object.
  const std::optional<std::string>& error() const { return error_; }
  // A present member, else the "missing field" error. Null counts as present here;
  // the member's own reader refuses it.
  Result<const Json*> required(const std::string& key) const;
  // Absent -> nullptr.
  const Json* optional(const std::string& key) const;
  // Errors for a member not in `known` ("unknown field `x`, expected one of ...").
  std::optional<std::string> deny_unknown(const std::vector<std::string>& known) const;

 private:
  const Json& value_;
  std::optional<std::string> error_;
};

}  // namespace pt
