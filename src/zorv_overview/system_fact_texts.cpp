/*
 * Extracts memory and disk figures from the text of vm_stat and df without running either program.
 * vm_stat_used_bytes combines the page counts with the page size found in the same text, so both
 * must come from one output. parse_df_last_line yields a DfFigures, whose percentage is left
 * unrounded; round_half_away is there for callers that want fewer digits.
 */
#include "zorv_overview/system_fact_texts.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "util/saturating.hpp"
#include "util/text.hpp"
#include "util/unsigned_text.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {
namespace {

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::uint64_t vm_stat_page_size(std::string_view text) {
  constexpr std::string_view kMarker = "page size of ";
  for (auto line : text_lines(text)) {
    auto at = line.find(kMarker);
    if (at == std::string_view::npos) continue;
    auto words = text_words(line.substr(at + kMarker.size()));
    if (words.empty()) break;
    auto size = parse_unsigned_decimal(words[0]);
    if (size && *size > 0) return *size;
    // The first line with the marker decides: an unreadable or zero size leads to the default, as
    // a zero would turn the used bytes into 0.
    break;
  }
  return 4096;
}

std::optional<std::uint64_t> vm_stat_pages(std::string_view text, std::string_view label) {
  for (auto raw : text_lines(text)) {
    std::string_view line = without_cr(raw);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The first line with this label decides, even if its count does not read. Callers include the
    // colon in the label, so a longer label with the same start cannot match.
    if (!line.starts_with(label)) continue;
    auto words = text_words(line);
    if (words.empty()) return std::nullopt;
    std::string_view last = words.back();
    while (!last.empty() && last.back() == '.') last.remove_suffix(1);
    std::string digits;
    for (char c : last)
      if (c != '.') digits += c;
    return parse_unsigned_decimal(digits);
  }
  return std::nullopt;
}

// Inactive and free pages are left out. For example, 100 active, 50 wired and 25 compressed pages
// of 16384 bytes give 175 x 16384 = 2867200.
std::uint64_t vm_stat_used_bytes(std::string_view text) {
  std::uint64_t pages = 0;
  for (const char* label : {"Pages active:", "Pages wired down:", "Pages occupied by compressor:"})
    pages = saturating_add(pages, vm_stat_pages(text, label).value_or(0));
  return saturating_mul(pages, vm_stat_page_size(text));
}

// Converts before multiplying, so the factor 100 cannot overflow 64 bits; an empty record gives 0
// instead of dividing by zero.
double DfFigures::used_percent() const {
  return size_blocks == 0
             ? 0.0
             : static_cast<double>(used_blocks) * 100.0 / static_cast<double>(size_blocks);
}

std::optional<DfFigures> parse_df_last_line(std::string_view text) {
  auto lines = text_lines(text);
  if (lines.empty()) return std::nullopt;
  // The last line skips df's header. "/dev/disk1 1000 250 750" gives size 1000 and used 250, hence
  // 25 percent.
  auto words = text_words(lines.back());
  if (words.size() < 3) return std::nullopt;
  auto size = parse_unsigned_decimal(words[1]);
  auto used = parse_unsigned_decimal(words[2]);
  if (!size || *size == 0 || !used) return std::nullopt;
  return DfFigures{*size, *used};
}

// For -0.25 and one decimal: scaled to -2.5, rounded to -3, returned as -0.3.
double round_half_away(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace pt
