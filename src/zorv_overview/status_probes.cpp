/*
 * Runs system programs and picks single values out of their text or JSON. The program helpers all
 * go through run_program_output, which folds the ways a run can fail into one empty result. The
 * number lookups share two stages: first_number_run_text cuts out a candidate and parse_float_text
 * accepts it only if the whole candidate reads. Most functions pass a failure on as an empty
 * optional, leaving the default to the caller. No state is kept between calls.
 */
#include "zorv_overview/status_probes.hpp"

#include <charconv>
#include <limits>

#include "platform/program_time_limits.hpp"
#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

// A minus or dot counts anywhere in a run, so "1-2" is cut as one piece and then fails to read,
// instead of giving 1. Plus signs, commas and exponent letters end a run.
bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view strip_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> run_program_output(ProcessRunner& runner, const std::string& program,
                                              const std::vector<std::string>& args) {
  auto result = runner.run(program, args, program_time_limit(program, args));
  // The time limit is checked apart from the exit code, so partial output of a stopped program is
  // never used.
  if (!result || result->timed_out || result->exit_code != 0) return std::nullopt;
  // Replacing invalid bytes also matters to system_profiler_json: the JSON parser rejects
  // ill-formed UTF-8, and one bad byte in a name would cost the whole report.
  return lossy_utf8(result->out);
}

std::optional<double> parse_float_text(std::string_view run) {
  if (run.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
  // from_chars reads "1.2.3" as 1.2 and stops, so only the end check refuses it. It takes no
  // leading blanks or plus sign, and the result does not depend on the locale.
  if (ec != std::errc() || end != run.data() + run.size()) return std::nullopt;
  return value;
}

// Only the first run is taken, with no second try: "Mouse-12: 80%" gives "-12". Without a run,
// start equals the text's size, which substr accepts and answers with an empty string.
std::string first_number_run_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !is_number_char(text[i])) ++i;
  std::size_t start = i;
  while (i < text.size() && is_number_char(text[i])) ++i;
  return std::string(text.substr(start, i - start));
}

std::optional<double> first_number_run(std::string_view text) {
  return parse_float_text(first_number_run_text(text));
}

std::optional<std::string> sysctl_text(ProcessRunner& runner, const std::string& name) {
  auto out = run_program_output(runner, "sysctl", {"-n", name});
  if (!out) return std::nullopt;
  return trim_white_space(*out);
}

std::optional<std::uint64_t> sysctl_number(ProcessRunner& runner, const std::string& name) {
  auto text = sysctl_text(runner, name);
  if (!text) return std::nullopt;
  return parse_unsigned_decimal(*text);
}

std::string read_platform_text(ProcessRunner& runner) {
  auto out = run_program_output(runner, "sw_vers", {"-productVersion"});
  return "darwin " + (out ? trim_white_space(*out) : std::string("unknown"));
}

std::optional<SortedJson> system_profiler_json(ProcessRunner& runner,
                                               const std::vector<std::string>& args) {
  auto out = run_program_output(runner, "system_profiler", args);
  if (!out) return std::nullopt;
  // The last argument turns exceptions off, so malformed or empty output gives a discarded value,
  // which the next check maps to none.
  SortedJson parsed = SortedJson::parse(*out, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::optional<std::string> json_field_display_text(const SortedJson& value,
                                                   const std::string& key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end()) return std::nullopt;
  const SortedJson& field = *it;
  switch (field.type()) {
    case SortedJson::value_t::boolean:
      return field.get<bool>() ? "Yes" : "No";
    case SortedJson::value_t::number_integer:
    case SortedJson::value_t::number_unsigned:
    case SortedJson::value_t::number_float:
      return to_compact(field);
    case SortedJson::value_t::string:
      return field.get<std::string>();
    default:
      return std::nullopt;
  }
}

// Booleans give none here, unlike in json_field_display_text. Integers beyond 2^53 can lose their
// low digits in the double.
std::optional<double> json_field_number(const SortedJson& value, const std::string& key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return first_number_run(it->get_ref<const std::string&>());
  return std::nullopt;
}

// Splits at the first colon only, so "Time : 10:30" gives "10:30" for the key "Time". The key is
// compared case by case, and the first match decides even when its value is empty.
std::optional<std::string> colon_field_value(std::string_view text, std::string_view key) {
  for (auto raw : text_lines(text)) {
    std::string line = trim_white_space(raw);
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (trim_white_space(std::string_view(line).substr(0, colon)) != key) continue;
    return trim_white_space(std::string_view(line).substr(colon + 1));
  }
  return std::nullopt;
}

// A missing key, "0" or "true" all count as off.
bool scutil_flag_enabled(std::string_view text, std::string_view key) {
  auto value = colon_field_value(text, key);
  return value && *value == "1";
}

std::optional<std::string> ioreg_number_text(std::string_view text, std::string_view key) {
  std::string quoted = "\"" + std::string(key) + "\"";
  for (auto raw : text_lines(text)) {
    std::string line = trim_white_space(raw);
    if (line.rfind(quoted, 0) != 0) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string rest = trim_white_space(std::string_view(line).substr(eq + 1));
    std::string run = first_number_run_text(strip_quotes(rest));
    // Returned only once it is known to read as a float, so the second parse in ioreg_number
    // succeeds as well. A matching line without a readable number does not end the search; a later
    // line may still answer.
    if (parse_float_text(run)) return run;
  }
  return std::nullopt;
}

std::optional<double> ioreg_number(std::string_view text, std::string_view key) {
  auto run = ioreg_number_text(text, key);
  if (!run) return std::nullopt;
  return parse_float_text(*run);
}

std::optional<double> ioreg_nested_number(std::string_view text, std::string_view outer,
                                          std::string_view inner) {
  auto at = text.find("\"" + std::string(outer) + "\"");
  if (at == std::string_view::npos) return std::nullopt;
  std::string pattern = "\"" + std::string(inner) + "\"=";
  // The offset skips the outer key and its two quotes. For outer "A" and inner "B", the text "A" =
  // {"B"=12} with its keys quoted gives 12; a blank before the inner equals sign would prevent the
  // match.
  auto in = text.find(pattern, at + outer.size() + 2);
  if (in == std::string_view::npos) return std::nullopt;
  return first_number_run(text.substr(in + pattern.size()));
}

}  // namespace pt
