#pragma once
// Enumerations that travel as one of a fixed set of exact texts.
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "util/record_reader.hpp"

namespace pt {

// The index of `value`'s text in `names` (case-sensitive), or a serde-style error:
// "unknown variant `Safe`, expected one of `safe`, `careful`, `risky`" ("expected `a` or
// `b`" for two texts).
inline Result<std::size_t> read_variant(const Json& value,
                                        std::span<const std::string_view> names) {
  if (!value.is_string()) return fail(invalid_type(value, "string or map"));
  const auto& text = value.get_ref<const std::string&>();
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (text == names[i]) return i;
    list += (i == 0 ? "`" : names.size() == 2 ? " or `" : ", `") + std::string(names[i]) + "`";
  }
  return fail("unknown variant `" + text + "`, expected " + (names.size() > 2 ? "one of " : "") +
              list);
}

inline Result<std::size_t> read_variant(const Json& value,
                                        std::initializer_list<std::string_view> names) {
  return read_variant(value, std::span<const std::string_view>(names.begin(), names.size()));
}

// The enumerator `value` names, where names[i] is the text of the enumerator of value i.
template <class E>
Result<E> read_enum(const Json& value, std::span<const std::string_view> names) {
  auto index = read_variant(value, names);
  if (!index) return fail(index.error());
  return static_cast<E>(*index);
}

template <class E>
Result<E> read_enum(const Json& value, std::initializer_list<std::string_view> names) {
  return read_enum<E>(value, std::span<const std::string_view>(names.begin(), names.size()));
}

}  // namespace pt
