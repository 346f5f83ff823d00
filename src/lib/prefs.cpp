/*
 * Builds the default preferences, completes a record with the built-in providers, and converts
 * records from and to JSON. read_prefs lays the document's members over the defaults, finding each
 * one's slot through the Field enum and the parallel kNames table. It does not merge providers or
 * check the selection; merge_default_providers is a separate step for the caller.
 */
#include "lib/prefs.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "util/record_reader.hpp"
#include "util/text.hpp"

namespace pt {

std::vector<AiProviderConfig> default_ai_providers() {
  return {
      {"ollama", "Ollama", kLocalOllamaBaseUrl, "ollama", ""},
      {"openai", "OpenAI", "https://api.openai.com/v1", "", ""},
      {"claude", "Claude", "https://api.anthropic.com/v1", "", ""},
      {"gemini", "Gemini", "https://generativelanguage.googleapis.com/v1beta", "", ""},
      {"deepseek", "DeepSeek", "https://api.deepseek.com/v1", "", ""},
      {"custom", "自定义 OpenAI 兼容", "", "", ""},
  };
}

std::string default_app_sort_key() {
  return "size";
}
std::string default_selected_provider_id() {
  return "ollama";
}

Prefs default_prefs() {
  Prefs p;
  p.aiProviders = default_ai_providers();
  return p;
}

// Existing entries keep their place and the missing built-ins follow in default order. A list
// holding just "openai" becomes openai, ollama, claude, gemini, deepseek, custom.
Prefs merge_default_providers(Prefs prefs) {
  std::set<std::string> ids;
  for (const auto& p : prefs.aiProviders) ids.insert(p.id);
  for (auto& builtin : default_ai_providers()) {
    // insert reports true only for an id not yet in the set, so a built-in the user already has is
    // not added twice.
    if (ids.insert(builtin.id).second) prefs.aiProviders.push_back(std::move(builtin));
  }
  for (auto& p : prefs.aiProviders) {
    if (p.id != "ollama") continue;
    p.name = "Ollama";
    p.baseUrl = kLocalOllamaBaseUrl;
    p.apiKey = "ollama";
    break;
  }
  // The set now includes the built-ins just appended, so selecting one of those is kept. The blank
  // test rejects an empty selection even if an entry has an empty id.
  bool keep = !trim_white_space(prefs.selectedAiProviderId).empty() &&
              ids.count(prefs.selectedAiProviderId) > 0;
  if (!keep) prefs.selectedAiProviderId = default_selected_provider_id();
  return prefs;
}

namespace {

// The values index kNames and the seen array, so both orders must match. The required members must
// also stay first, up to kExcludedApps, because read_prefs checks them as a range.
enum Field : std::size_t {
  kWeeklyAutoScan,
  kNotifyLowDisk,
  kKeepHistoryDays,
  kExcludedPaths,
  kExcludedApps,
  kCleanWhitelistPaths,
  kAppSortKey,
  kAiProviders,
  kSelectedAiProviderId,
  kFieldCount
};

constexpr std::array<const char*, kFieldCount> kNames = {
    "weeklyAutoScan", "notifyLowDisk", "keepHistoryDays",
    "excludedPaths",  "excludedApps",  "cleanWhitelistPaths",
    "appSortKey",     "aiProviders",   "selectedAiProviderId"};

Status read_member(Prefs& out, std::size_t field, const Json& v) {
  // Moves a successful result into its member, or passes the error on and leaves the member as it
  // was.
  auto take = [](auto result, auto& into) -> Status {
    if (!result) return fail(result.error());
    into = std::move(*result);
    return {};
  };
  switch (field) {
    case kWeeklyAutoScan:
      return take(read_bool(v), out.weeklyAutoScan);
    case kNotifyLowDisk:
      return take(read_bool(v), out.notifyLowDisk);
    case kKeepHistoryDays: {
      // The range check comes before the narrowing cast, so 65535 is accepted and 65536 is an
      // error instead of wrapping to 0.
      auto days = read_integer(v, 0, 65535, "u16");
      if (!days) return fail(days.error());
      out.keepHistoryDays = static_cast<std::uint16_t>(*days);
      return {};
    }
    case kExcludedPaths:
      return take(read_string_list(v), out.excludedPaths);
    case kExcludedApps:
      return take(read_string_list(v), out.excludedApps);
    case kCleanWhitelistPaths:
      return take(read_string_list(v), out.cleanWhitelistPaths);
    case kAppSortKey:
      return take(read_string(v), out.appSortKey);
    case kAiProviders:
      return take(read_ai_provider_configs(v), out.aiProviders);
    // Handles kSelectedAiProviderId; a new Field value without its own case would be read into the
    // selection.
    default:
      return take(read_string(v), out.selectedAiProviderId);
  }
}

}  // namespace

Result<Prefs> read_prefs(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct Prefs"));
  // Optional members that the document lacks keep these defaults. A provider list that is present
  // replaces the default list completely.
  Prefs out = default_prefs();
  std::array<bool, kFieldCount> seen{};
  // Members are read in document order, so a wrong type shows before a missing member.
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (std::size_t f = 0; f < kFieldCount; ++f) {
      if (it.key() != kNames[f]) continue;
      // Tested before the value is read, so a repeated member is reported as a duplicate even when
      // its second value has a wrong type.
      if (seen[f]) return fail("duplicate field `" + it.key() + "`");
      if (auto s = read_member(out, f, it.value()); !s) return fail(s.error());
      seen[f] = true;
    }
  }
  // Reports the first gap in enum order: an empty object fails with "missing field
  // `weeklyAutoScan`".
  for (std::size_t f = kWeeklyAutoScan; f <= kExcludedApps; ++f)
    if (!seen[f]) return fail(std::string("missing field `") + kNames[f] + "`");
  return out;
}

bool is_prefs_member(std::string_view name) {
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

Json prefs_to_json(const Prefs& p) {
  Json out = Json::object();
  out["weeklyAutoScan"] = p.weeklyAutoScan;
  out["notifyLowDisk"] = p.notifyLowDisk;
  out["keepHistoryDays"] = p.keepHistoryDays;
  out["excludedPaths"] = p.excludedPaths;
  out["excludedApps"] = p.excludedApps;
  out["cleanWhitelistPaths"] = p.cleanWhitelistPaths;
  out["appSortKey"] = p.appSortKey;
  out["aiProviders"] = ai_provider_configs_to_json(p.aiProviders);
  out["selectedAiProviderId"] = p.selectedAiProviderId;
  return out;
}

}  // namespace pt
