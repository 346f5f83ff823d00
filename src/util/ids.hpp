#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

std::string uuid_v4();
std::uint64_t fnv1a_64(std::string_view bytes);
// 16 zero-padded lower-case hex digits.
std::string hex16(std::uint64_t value);
// ASCII letters, digits, "-" and "_" only (an id that may name a file).
bool is_file_safe_id(std::string_view id);
// 36 characters: hex groups of 8, 4, 4, 4 and 12 separated by hyphens.
bool is_canonical_uuid(std::string_view id);

}  // namespace pt
