#pragma once
// Readers of the memory and disk texts of vm_stat and df, for the system facts of an
// assessment. Plain functions over the text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pt {

// The page size vm_stat states in its header ("(page size of 16384 bytes)"); 4096 when
// the header has none. Apple silicon uses 16 KiB pages, so a fixed 4096 would count a
// quarter of the memory.
std::uint64_t vm_stat_page_size(std::string_view text);
// The count of the first line that begins (leading blanks ignored) with `label`: its
// last word with the final "."s and then every other "." removed ("1.234.567." ->
// 1234567).
std::optional<std::uint64_t> vm_stat_pages(std::string_view text, std::string_view label);
// Active, wired and compressed pages (an absent line counts 0) times the page size,
// saturating.
std::uint64_t vm_stat_used_bytes(std::string_view text);

struct DfFigures {
  std::uint64_t size_blocks = 0;  // 1024-byte blocks
  std::uint64_t used_blocks = 0;
  // used x 100 / size as a fraction, not a whole number (66.76..., not 66).
  double used_percent() const;
};
// The last line of "df -k <folder>": its second word (a size above 0) and third word;
// none when the line has fewer than three words or they are not numbers.
std::optional<DfFigures> parse_df_last_line(std::string_view text);

// Rounded to `decimals` places with halves away from zero (0.665 -> 0.67 as stored).
double round_half_away(double value, int decimals);

}  // namespace pt
