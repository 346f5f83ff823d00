/*
 * Turns the text of macOS programs into verdicts with substring searches and small parsers; no
 * process is started here. Some checks lower-case the text first, while the Bluetooth, audio and
 * power checks match letter case exactly. Empty program output gives a negative or empty answer,
 * except from the disk check, which then says Complete.
 */
#include "system_optimization/program_output_checks.hpp"

#include <cstdint>

#include "system_optimization/maintenance_numbers.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Removes the word as often as it ends the text, so a text made only of that word becomes empty.
std::string strip_trailing(std::string text, std::string_view word) {
  while (text.ends_with(word)) text.resize(text.size() - word.size());
  return text;
}

}  // namespace

bool spotlight_indexing_disabled(std::string_view mdutil_status) {
  return contains(unicode_lower(mdutil_status), "indexing disabled");
}

bool spotlight_index_off(std::string_view mdutil_status) {
  std::string lower = unicode_lower(mdutil_status);
  // The longer phrase does not contain the shorter one, so both have to be looked for.
  return contains(lower, "indexing disabled") || contains(lower, "indexing and searching disabled");
}

bool bluetooth_input_device_connected(std::string_view profile) {
  if (!contains(profile, "Connected: Yes")) return false;
  for (std::string_view kind : {"Keyboard", "Trackpad", "Mouse", "HID"})
    if (contains(profile, kind)) return true;
  return false;
}

bool bluetooth_audio_output_in_use(std::string_view profile) {
  return contains(profile, "Default Output Device: Yes") &&
         contains(profile, "Transport: Bluetooth");
}

bool on_ac_power(std::string_view pmset_output) {
  return contains(pmset_output, "AC Power");
}

bool memory_pressure_high(std::string_view output) {
  std::string lower = unicode_lower(output);
  return contains(lower, "warning") || contains(lower, "critical");
}

DiskVerifyVerdict classify_disk_verify(std::string_view output) {
  std::string lower = unicode_lower(output);
  // The success phrase wins: an output that also holds "error" somewhere still counts as verified.
  if (contains(lower, "appears to be ok")) return DiskVerifyVerdict::VerifiedOk;
  if (contains(lower, "error") || contains(lower, "corrupt") || contains(lower, "invalid"))
    return DiskVerifyVerdict::IssuesDetected;
  return DiskVerifyVerdict::Complete;
}

bool defaults_flag_enabled(std::string_view output) {
  return output == "1";
}

std::vector<std::uint64_t> unsigned_lines(std::string_view output) {
  std::vector<std::uint64_t> numbers;
  while (!output.empty()) {
    auto end = output.find('\n');
    // Without a newline, end is npos and substr takes the rest, so a last line with no line break
    // is read too.
    if (auto n = parse_unsigned_text(output.substr(0, end))) numbers.push_back(*n);
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return numbers;
}

bool barely_fragmented(std::string_view pragma_output) {
  auto numbers = unsigned_lines(pragma_output);
  if (numbers.size() < 2 || numbers[0] == 0) return false;
  // free * 100 < pages * 5, written as free * 20 < pages so that nothing overflows.
  const std::uint64_t pages = numbers[0], free_pages = numbers[1];
  // The first comparison keeps the product from wrapping around. With 1000 pages, 49 free ones
  // give 980 < 1000 and true; 50 give 1000 < 1000 and false.
  return free_pages <= UINT64_MAX / 20 && free_pages * 20 < pages;
}

std::optional<std::string> numeric_user_id(std::string_view output) {
  // The loop below would accept an empty text, so it is refused here.
  if (output.empty()) return std::nullopt;
  for (char c : output)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(output);
}

std::vector<std::string> login_item_names(std::string_view output) {
  std::vector<std::string> names;
  while (true) {
    auto comma = output.find(',');
    std::string part = trim_white_space(output.substr(0, comma));
    // A name with a single quote is dropped because search_finds_existing puts names between
    // single quotes in its query.
    if (!part.empty() && part.find('\'') == std::string::npos) names.push_back(std::move(part));
    if (comma == std::string_view::npos) break;
    output.remove_prefix(comma + 1);
  }
  return names;
}

std::vector<std::string> login_item_app_names(const std::string& name) {
  std::string compact;
  for (char c : name)
    if (c != ' ') compact += c;
  std::string stem = compact;
  // Each word is tried once, in this order: "FooAgentHelper" loses Helper, then Agent, and becomes
  // "Foo", while "FooHelperAgent" loses only Agent and stays "FooHelper".
  for (std::string_view word : {"Client", "Helper", "Agent", "Launcher", "Service"})
    stem = strip_trailing(std::move(stem), word);
  // A plain name such as "Foo" yields "Foo.app" three times; duplicates are kept.
  return {name + ".app", compact + ".app", stem + ".app"};
}

}  // namespace pt
