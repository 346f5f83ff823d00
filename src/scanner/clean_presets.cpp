/*
 * Parses the embedded preset table into typed rows and hands out one shared copy. The text passes
 * through the strict row reader, which checks keys before values, and the result is cached on
 * first use. The safety level stays text in the row and is mapped to the enum only when asked for.
 */
#include "scanner/clean_presets.hpp"

#include "util/embedded_file.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

Result<CleanPreset> read_preset(const Json& value) {
  ObjectReader in(value, "struct CleanPreset");
  // Checked before the fields, so a misspelled key is reported as unknown rather than as the
  // absence of the right one.
  if (auto e = in.deny_unknown({"id", "title", "description", "internalRisk", "safety", "group",
                                "paths", "defaultSelected", "requiresConfirmation"}))
    return fail(*e);
  CleanPreset p;
  Status st;
  if (!(st = read_required(in, "id", p.id, read_string)) ||
      !(st = read_required(in, "title", p.title, read_string)) ||
      !(st = read_required(in, "description", p.description, read_string)) ||
      !(st = read_required(in, "internalRisk", p.internal_risk, read_string)) ||
      !(st = read_required(in, "safety", p.safety, read_string)) ||
      !(st = read_required(in, "group", p.group, read_string)) ||
      !(st = read_required(in, "paths", p.paths, read_string_list)) ||
      !(st = read_required(in, "defaultSelected", p.default_selected, read_bool)) ||
      !(st = read_required(in, "requiresConfirmation", p.requires_confirmation, read_bool)))
    return fail(st.error());
  return p;
}

}  // namespace

Safety preset_safety(const CleanPreset& preset) {
  // The reader accepts any string as "safety", so an unexpected word does not fail the table; it
  // lands on careful here and is never treated as safe.
  if (preset.safety == "safe") return Safety::safe;
  if (preset.safety == "risky") return Safety::risky;
  return Safety::careful;
}

Result<std::vector<CleanPreset>> parse_clean_presets(std::string_view text) {
  return read_json_text(text, list_of(read_preset));
}

const std::vector<CleanPreset>& clean_presets() {
  // Immutable after the first call; a broken embedded table (caught by the tests)
  // gives no presets rather than a crash.
  static const std::vector<CleanPreset> table = [] {
    // The lambda runs once, even when several threads make the first call together, since a local
    // static is initialised under a lock. Later calls only return the reference.
    auto text = find_embedded(embedded_rule_files(), "presets.json");
    if (!text) return std::vector<CleanPreset>{};
    auto presets = parse_clean_presets(*text);
    return presets ? std::move(*presets) : std::vector<CleanPreset>{};
  }();
  return table;
}

}  // namespace pt
