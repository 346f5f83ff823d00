#pragma once
// Member-by-member reading and writing of typed records: required members, optional
// members (missing or null -> absent), lists of records, records from JSON text, and
// optional values written as null.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/record_reader.hpp"

namespace pt {

// Reads a required member through `read` (a function Json -> Result<T>).
template <class T, class Read>
Status read_required(const ObjectReader& object, const std::string& key, T& out, Read read) {
  auto member = object.required(key);
  if (!member) return fail(member.error());
  auto value = read(**member);
  if (!value) return fail(value.error());
  out = std::move(*value);
  return {};
}

// A missing member or null gives an absent value.
template <class T, class Read>
Status read_optional(const ObjectReader& object, const std::string& key, std::optional<T>& out,
                     Read read) {
  const Json* member = object.optional(key);
  if (!member || member->is_null()) {
    out.reset();
    return {};
  }
  auto value = read(*member);
  if (!value) return fail(value.error());
  out = std::move(*value);
  return {};
}

// A missing member gives `fallback`; a present one (null included) must read.
template <class T, class Read>
Status read_or_default(const ObjectReader& object, const std::string& key, T& out, T fallback,
                       Read read) {
  const Json* member = object.optional(key);
  if (!member) {
    out = std::move(fallback);
    return {};
  }
  auto value = read(*member);
  if (!value) return fail(value.error());
  out = std::move(*value);
  return {};
}

// `read_list` as a member reader: read_required(in, "items", c.items, list_of(read_item)).
template <class Read>
auto list_of(Read read) {
  return [read](const Json& value) { return read_list(value, read); };
}

// A record from JSON text: strict parse, then `read` (Json -> Result<T>).
template <class Read>
auto read_json_text(std::string_view text, Read read) -> std::invoke_result_t<Read&, const Json&> {
  auto parsed = parse_json_text(text);
  if (!parsed) return fail(parsed.error());
  return read(*parsed);
}

template <class T>
Json optional_to_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Each item through `write` (a function T -> Json), in order.
template <class T, class Write>
Json list_to_json(const std::vector<T>& items, Write write) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(write(item));
  return out;
}

}  // namespace pt
