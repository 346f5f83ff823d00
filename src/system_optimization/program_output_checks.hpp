#pragma once
// What the maintenance actions read from the output of macOS programs. Plain text in,
// a verdict out; the actions run the programs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// `mdutil -s /`, lower-cased, contains "indexing disabled".
bool spotlight_indexing_disabled(std::string_view mdutil_status);
// The same, or "indexing and searching disabled".
bool spotlight_index_off(std::string_view mdutil_status);

// `system_profiler SPBluetoothDataType`: "Connected: Yes" and any of Keyboard,
// Trackpad, Mouse or HID, each looked for in the whole text.
bool bluetooth_input_device_connected(std::string_view profile);
// `system_profiler SPAudioDataType`: "Default Output Device: Yes" and
// "Transport: Bluetooth".
bool bluetooth_audio_output_in_use(std::string_view profile);
// `pmset -g batt` contains "AC Power".
bool on_ac_power(std::string_view pmset_output);
// `memory_pressure -Q`, lower-cased, contains "warning" or "critical".
bool memory_pressure_high(std::string_view output);

enum class DiskVerifyVerdict { VerifiedOk, IssuesDetected, Complete };
// `diskutil verifyVolume /`, lower-cased: "appears to be ok" first, then "error",
// "corrupt" or "invalid".
DiskVerifyVerdict classify_disk_verify(std::string_view output);

// `defaults read`: the key is on when the output is exactly "1".
bool defaults_flag_enabled(std::string_view output);

// Each line read as an unsigned number; lines that are not one are dropped.
std::vector<std::uint64_t> unsigned_lines(std::string_view output);
// `PRAGMA page_count; PRAGMA freelist_count;`: fewer than 5 % of the pages are free
// (two numbers, pages not 0). Such a database is not worth compacting.
bool barely_fragmented(std::string_view pragma_output);

// `id -u`: the id only when the output is decimal digits and nothing else.
std::optional<std::string> numeric_user_id(std::string_view output);

// `osascript` login item names: split at ",", trimmed, empty parts and parts holding a
// single quote left out.
std::vector<std::string> login_item_names(std::string_view output);
// "Foo Helper" -> "Foo Helper.app", "FooHelper.app", "Foo.app": the name, the name
// without spaces, and that without trailing Client, Helper, Agent, Launcher, Service.
std::vector<std::string> login_item_app_names(const std::string& name);

}  // namespace pt
