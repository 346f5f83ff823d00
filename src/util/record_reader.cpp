/*
 * Checks JSON values against expected types and words the refusals. The single-value readers
 * convert nothing across kinds, so 5.0 is no integer and "5" no number. ObjectReader keeps a
 * wrong-type error from its constructor and its lookups consult that first, so they never search a
 * value that is not an object.
 */
#include "util/record_reader.hpp"

#include <algorithm>

namespace pt {

std::string json_kind_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      // to_compact spells floats as the writer does, where std::to_string would give six fixed
      // decimals.
      return "floating point `" + to_compact(v) + "`";
    case Json::value_t::string:
      return "string " + to_compact(v);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, const std::string& expected) {
  return "invalid type: " + json_kind_text(value) + ", expected " + expected;
}

Result<std::string> read_string(const Json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Result<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return fail(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Result<std::int64_t> read_integer(const Json& v, std::int64_t min, std::uint64_t max,
                                  const std::string& type_name) {
  // Must come first, since is_number_integer is also true for unsigned values. Parsed numbers
  // without a minus sign are unsigned; those built from a signed int land in the branch below.
  if (v.is_number_unsigned()) {
    auto x = v.get<std::uint64_t>();
    if (x > max)
      return fail("invalid value: integer `" + std::to_string(x) + "`, expected " + type_name);
    // Keeps the value only while `max` lies within the int64 range; read_u64 covers the full
    // unsigned range.
    return static_cast<std::int64_t>(x);
  }
  if (v.is_number_integer()) {
    auto x = v.get<std::int64_t>();
    // The sign is tested before the cast: with a min of -10, -1 would otherwise turn into a huge
    // unsigned number and be refused.
    if (x < min || (x >= 0 && static_cast<std::uint64_t>(x) > max))
      return fail("invalid value: integer `" + std::to_string(x) + "`, expected " + type_name);
    return x;
  }
  return fail(invalid_type(v, type_name));
}

Result<std::uint64_t> read_u64(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    auto x = v.get<std::int64_t>();
    if (x < 0) return fail("invalid value: integer `" + std::to_string(x) + "`, expected u64");
    return static_cast<std::uint64_t>(x);
  }
  return fail(invalid_type(v, "u64"));
}

Result<std::vector<std::string>> read_string_list(const Json& v) {
  return read_list(v, read_string);
}

// Only a reference is kept, so `value` must outlive the reader and the pointers it hands out.
ObjectReader::ObjectReader(const Json& value, std::string expected) : value_(value) {
  if (!value.is_object()) error_ = invalid_type(value, expected);
}

Result<const Json*> ObjectReader::required(const std::string& key) const {
  if (error_) return fail(*error_);
  auto it = value_.find(key);
  if (it == value_.end()) return fail("missing field `" + key + "`");
  return &*it;
}

// A value that is not an object also answers nullptr, as if the member were absent; error() tells
// the two apart.
const Json* ObjectReader::optional(const std::string& key) const {
  if (error_) return nullptr;
  auto it = value_.find(key);
  return it == value_.end() ? nullptr : &*it;
}

// Reports the first unknown member in the object's order, or the stored wrong-type error.
std::optional<std::string> ObjectReader::deny_unknown(const std::vector<std::string>& known) const {
  if (error_) return error_;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
      std::string list;
      for (std::size_t i = 0; i < known.size(); ++i) {
        // Three known names read "one of `a`, `b` or `c`"; a single one reads just "`a`".
        if (i) list += i + 1 == known.size() ? " or " : ", ";
        list += "`" + known[i] + "`";
      }
      return "unknown field `" + it.key() + "`, expected " + (known.size() == 1 ? "" : "one of ") +
             list;
    }
  }
  return std::nullopt;
}

}  // namespace pt
