#pragma once
// The probes the status collector shares: running a system program and taking its
// output, sysctl values, system_profiler JSON, and the lookups in JSON fields,
// colon-separated lines and ioreg text. They never fail; a probe that cannot answer
// gives none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.hpp"
#include "util/json.hpp"
#include "util/text.hpp"

namespace pt {

// Standard output as UTF-8 (invalid sequences replaced), not trimmed; none when the
// program cannot start, exits with anything but 0 or is stopped at its time limit
// (program_time_limits).
std::optional<std::string> run_program_output(ProcessRunner& runner, const std::string& program,
                                              const std::vector<std::string>& args);

// The whole text read as a float; none when empty or anything is left over.
std::optional<double> parse_float_text(std::string_view text);
// The first non-empty run of the characters 0-9, "-" and "." in `text`, read whole as a
// float; none without a run or when the run does not read ("1.2.3", "-").
std::optional<double> first_number_run(std::string_view text);
// The same run as text (empty when there is none).
std::string first_number_run_text(std::string_view text);

// "sysctl -n <name>", trimmed.
std::optional<std::string> sysctl_text(ProcessRunner& runner, const std::string& name);
std::optional<std::uint64_t> sysctl_number(ProcessRunner& runner, const std::string& name);
// "darwin {sw_vers -productVersion}", "darwin unknown" when that fails.
std::string read_platform_text(ProcessRunner& runner);
// "system_profiler <args>" parsed as JSON; objects keep their keys in byte order.
std::optional<SortedJson> system_profiler_json(ProcessRunner& runner,
                                               const std::vector<std::string>& args);

// A field's value as display text: "Yes"/"No", the decimal text of a number (floats in
// the shortest form that reads back), a string itself; none for null, arrays, objects,
// a missing key or a value that is not an object.
std::optional<std::string> json_field_display_text(const SortedJson& value, const std::string& key);
// A number's value, or the first number run of a string ("87%" -> 87).
std::optional<double> json_field_number(const SortedJson& value, const std::string& key);

// The trimmed text after the first ":" of the first line whose text before it, trimmed,
// equals `key`.
std::optional<std::string> colon_field_value(std::string_view text, std::string_view key);
// colon_field_value is exactly "1".
bool scutil_flag_enabled(std::string_view text, std::string_view key);

// The number of the first line that begins with the quoted key ("Voltage" never matches
// "VoltageX"): after its first "=", quotes stripped, the first number run.
std::optional<double> ioreg_number(std::string_view text, std::string_view key);
// The same line's number run as text, for readings that must stay integers.
std::optional<std::string> ioreg_number_text(std::string_view text, std::string_view key);
// After the first quoted outer key, the first quoted inner key followed directly by "=",
// then the first number run.
std::optional<double> ioreg_nested_number(std::string_view text, std::string_view outer,
                                          std::string_view inner);

}  // namespace pt
