#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// Valid UTF-8 stays; every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Unicode White_Space property (25 code points, U+3000 included).
bool is_white_space(char32_t c);
std::string trim_white_space(std::string_view text);
// Runs of White_Space become one blank; the result is trimmed.
std::string collapse_white_space(std::string_view text);

// Lines split at "\n" (no empty piece after a final "\n"); a "\r" stays.
std::vector<std::string_view> text_lines(std::string_view text);
// The pieces between runs of ASCII white space.
std::vector<std::string_view> text_words(std::string_view text);

// Full Unicode lower-casing.
std::string unicode_lower(std::string_view text);
std::string ascii_lower(std::string_view text);

// Decodes one code point at `pos` (advancing it); invalid bytes give U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& pos);
std::size_t code_point_count(std::string_view text);
// The first `count` code points (Unicode scalar values) of valid UTF-8 text.
std::string first_code_points(std::string_view text, std::size_t count);

// "{description} (os error {n})".
std::string os_error_text(int error_number);

}  // namespace pt
