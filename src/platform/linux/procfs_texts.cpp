/*
 * Turns procfs texts into figures without touching the disk. Each parser splits its text into
 * lines or words and passes them to small helpers that accept a number only if the whole word is
 * one. Missing or malformed input never raises an error: the memory and processor parsers fall
 * back to zeros, the lists skip the line, and the others return no value. Mounts take two steps,
 * first parsing all the entries, then filtering them.
 */
#include "platform/linux/procfs_texts.hpp"

#include <charconv>
#include <cstdlib>
#include <set>
#include <utility>

#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

// The whole word must be consumed, so "1.5x" gives nothing. from_chars ignores the locale, which
// matters because procfs writes a point even where the locale uses a comma.
std::optional<double> double_of(std::string_view word) {
  double value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// "Key:   value" lines of meminfo and cpuinfo.
std::optional<std::string_view> field_value(std::string_view line, std::string_view key) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  // The name must match in full, so "SwapCached" is not taken for "Cached".
  if (name != key) return std::nullopt;
  std::string_view rest = line.substr(colon + 1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return rest;
}

std::string unescape_octal(std::string_view field) {
  auto is_octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // All three digits must lie inside the field; a backslash without them is copied as it stands.
    // "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

CpuTicks ticks_of(const std::vector<std::string_view>& words) {
  // user nice system idle iowait irq softirq steal [guest guest_nice]
  std::uint64_t values[8] = {};
  // Word 0 is the label, so value i-1 comes from word i. Columns a short line lacks stay 0, and
  // the guest columns past the eighth are not read.
  for (std::size_t i = 1; i < words.size() && i <= 8; ++i)
    values[i - 1] = parse_unsigned_decimal(words[i], PlusSign::refused).value_or(0);
  std::uint64_t total = 0;
  for (auto v : values) total += v;
  // For "cpu 100 0 50 800 50 0 0 0" the total is 1000 and idle 800 + 50 = 850, which leaves 150
  // busy ticks.
  std::uint64_t idle = values[3] + values[4];
  return CpuTicks{total - idle, total};
}

}  // namespace

MemoryFigures parse_meminfo(std::string_view text) {
  std::optional<std::uint64_t> total, available, free, buffers, cached, swap_total, swap_free;
  const std::pair<const char*, std::optional<std::uint64_t>*> keys[] = {
      {"MemTotal", &total},    {"MemAvailable", &available}, {"MemFree", &free},
      {"Buffers", &buffers},   {"Cached", &cached},          {"SwapTotal", &swap_total},
      {"SwapFree", &swap_free}};
  for (auto line : text_lines(text)) {
    for (auto& [key, slot] : keys) {
      auto value = field_value(line, key);
      // The first readable value of a key wins; a line whose number cannot be read leaves the slot
      // open for a later one.
      if (!value || slot->has_value()) continue;
      auto words = text_words(*value);
      if (words.empty()) continue;
      if (auto n = parse_unsigned_decimal(words[0], PlusSign::refused)) {
        // Figures marked kB are multiplied by 1024, so "16 kB" becomes 16384 bytes; one without
        // the unit is taken as bytes.
        bool in_kb = words.size() > 1 && words[1] == "kB";
        *slot = in_kb ? *n * 1024 : *n;
      }
    }
  }
  MemoryFigures m;
  m.total = total.value_or(0);
  m.free = free.value_or(0);
  std::uint64_t unused =
      available ? *available : free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
  // The figures are unsigned: without this check, a missing MemTotal (0) would wrap to a huge used
  // value.
  m.used = unused > m.total ? 0 : m.total - unused;
  m.swap_total = swap_total.value_or(0);
  m.swap_available = swap_free.value_or(0);
  return m;
}

CpuTimes parse_proc_stat(std::string_view text) {
  CpuTimes times;
  for (auto line : text_lines(text)) {
    auto words = text_words(line);
    if (words.empty() || words[0].substr(0, 3) != "cpu") continue;
    if (words[0] == "cpu") {
      times.overall = ticks_of(words);
    } else if (parse_unsigned_decimal(words[0].substr(3), PlusSign::refused)) {
      // Cores are appended in text order, so the index is not always the core's number: with only
      // cpu0 and cpu2 listed, index 1 holds cpu2.
      times.per_core.push_back(ticks_of(words));
    }
  }
  return times;
}

std::vector<MountEntry> parse_proc_mounts(std::string_view text) {
  std::vector<MountEntry> mounts;
  for (auto line : text_lines(text)) {
    auto words = text_words(line);
    if (words.size() < 3) continue;
    // Decoding comes after the split, so a mount point with an escaped blank stays one field.
    mounts.push_back(
        {unescape_octal(words[0]), unescape_octal(words[1]), unescape_octal(words[2])});
  }
  return mounts;
}

std::vector<MountEntry> device_backed_mounts(const std::vector<MountEntry>& mounts) {
  std::vector<MountEntry> out;
  std::set<std::string> seen;
  for (const auto& m : mounts) {
    if (m.source.rfind("/dev/", 0) != 0) continue;
    // Only device entries reach the set, so an earlier non-device mount on the same point does not
    // hide the device.
    if (!seen.insert(m.mount_point).second) continue;
    out.push_back(m);
  }
  return out;
}

std::optional<std::uint64_t> parse_proc_uptime(std::string_view text) {
  auto words = text_words(text.substr(0, text.find('\n')));
  if (words.empty()) return std::nullopt;
  auto seconds = double_of(words[0]);
  if (!seconds || *seconds < 0) return std::nullopt;
  // The cast drops the fraction: 350.97 becomes 350.
  return static_cast<std::uint64_t>(*seconds);
}

std::optional<LoadAverages> parse_proc_loadavg(std::string_view text) {
  auto words = text_words(text);
  if (words.size() < 3) return std::nullopt;
  auto one = double_of(words[0]), five = double_of(words[1]), fifteen = double_of(words[2]);
  if (!one || !five || !fifteen) return std::nullopt;
  return LoadAverages{*one, *five, *fifteen};
}

std::optional<std::string> cpuinfo_model_name(std::string_view text) {
  // The key is the outer loop, so a "model name" anywhere in the text beats an earlier "Processor"
  // line. Blank values are passed over.
  for (const char* key : {"model name", "Processor"}) {
    for (auto line : text_lines(text)) {
      if (auto value = field_value(line, key)) {
        std::string model = trim_white_space(*value);
        if (!model.empty()) return model;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> cpuinfo_physical_cores(std::string_view text) {
  std::set<std::pair<std::string, std::string>> cores;
  std::string physical;
  for (auto line : text_lines(text)) {
    // The last "physical id" seen applies to the "core id" lines after it. Four threads with the
    // pairs (0,0), (0,0), (0,1), (0,1) leave two entries in the set, hence two cores.
    if (auto v = field_value(line, "physical id")) physical = std::string(*v);
    if (auto v = field_value(line, "core id")) cores.insert({physical, std::string(*v)});
  }
  if (cores.empty()) return std::nullopt;
  return cores.size();
}

}  // namespace pt
