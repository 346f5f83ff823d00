#pragma once
// Enumerations that travel as one of a fixed set of exact texts.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "util/record_reader.hpp"

namespace pt {

// The index of `value`'s text in `names` (case-sensitive), or a serde-style error:
// "unknown variant `Safe`, expected one of `safe`, `careful`, `risky`".
inline Result<std::size_t> read_variant(const Json& value,
                                        std::initializer_list<std::string_view> names) {
  if (!value.is_string()) return fail(invalid_type(value, "string or map"));
  const auto& text = value.get_ref<const std::string&>();
  std::size_t i = 0;
  std::string list;
  for (auto name : names) {
    if (text == name) return i;
    list += (i ? ", `" : "`") + std::string(name) + "`";
    ++i;
  }
  return fail("unknown variant `" + text + "`, expected " + (names.size() == 1 ? "" : "one of ") +
              list);
}

}  // namespace pt
