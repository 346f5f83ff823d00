#include "util/unsigned_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pt {
namespace {

TEST(UnsignedText, DigitsWithinSixtyFourBitsAndNothingElse) {
  constexpr auto kMax = UINT64_MAX;
  struct Case {
    std::string text;
    std::optional<std::uint64_t> with_plus;     // PlusSign::allowed
    std::optional<std::uint64_t> without_plus;  // PlusSign::refused
  } cases[] = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"007", 7, 7},
      {"0000000000000000000000018446744073709551615", kMax, kMax},
      {"18446744073709551615", kMax, kMax},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
      {"+42", 42, std::nullopt},
      {"+0", 0, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {"-0", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},
      {"7 ", std::nullopt, std::nullopt},
      {"7\n", std::nullopt, std::nullopt},
      {"+ 7", std::nullopt, std::nullopt},
      {"4 2", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {std::string("1\0", 2), std::nullopt, std::nullopt},
      {"\xEF\xBC\x91", std::nullopt, std::nullopt},  // fullwidth digit one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_unsigned_decimal(c.text), c.with_plus) << c.text;
    EXPECT_EQ(parse_unsigned_decimal(c.text, PlusSign::refused), c.without_plus) << c.text;
  }
}

}  // namespace
}  // namespace pt
