#pragma once
// Errors travel as values carrying the user-facing text.
#include <expected>
#include <string>

namespace pt {

template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace pt
