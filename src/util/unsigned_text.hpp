#pragma once
// The one reader of unsigned decimal numbers in program output, version pieces and
// similar texts, so every caller refuses the same malformed forms.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pt {

enum class PlusSign { allowed, refused };

// One or more digits 0-9 (leading zeros fine) within 64 bits, after one optional "+"
// unless `plus` refuses it; none for an empty text, a "-", white space anywhere or a
// value past 2^64 - 1. Callers trim first where their input may carry white space.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text,
                                                    PlusSign plus = PlusSign::allowed);

}  // namespace pt
