#pragma once
// Errors travel as values carrying the user-facing text. Both forms are [[nodiscard]]:
// a dropped failure is a warning, so every caller handles or logs it.
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace pt {

template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
 public:
  using Base = std::expected<T, std::string>;
  using Base::Base;
  Result() = default;
  // What the monadic operations of std::expected answer.
  Result(Base value) : Base(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  // Compared as the std::expected they are (the value form of std::expected's own
  // operator would otherwise take the other Result for a value).
  template <class U>
  friend constexpr bool operator==(const Result& a, const Result<U>& b) {
    return static_cast<const Base&>(a) == static_cast<const std::expected<U, std::string>&>(b);
  }
  // A value: equal when the result holds an equal value.
  template <class U>
  requires(!std::is_void_v<T> && !std::is_base_of_v<std::expected<T, std::string>, U> &&
           !std::is_same_v<U, std::unexpected<std::string>>) friend constexpr bool
  operator==(const Result& a, const U& value) {
    return a.has_value() && *a == value;
  }
};

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace pt
