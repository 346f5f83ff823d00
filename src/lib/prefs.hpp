#pragma once
// The user's preferences: one record, its built-in defaults, its strict reader and its
// JSON form. API keys are not part of the stored form (see prefs_store.hpp). Never log
// a Prefs or a provider entry: logs go out with problem reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ai_provider_config.hpp"
#include "util/json.hpp"

namespace pt {

// The defaults of the two text members, also when a stored record lacks them.
std::string default_app_sort_key();
std::string default_selected_provider_id();

struct Prefs {
  bool weeklyAutoScan = false;
  bool notifyLowDisk = true;
  std::uint16_t keepHistoryDays = 30;
  std::vector<std::string> excludedPaths;
  std::vector<std::string> excludedApps;
  std::vector<std::string> cleanWhitelistPaths;
  std::string appSortKey = default_app_sort_key();
  std::vector<AiProviderConfig> aiProviders;
  std::string selectedAiProviderId = default_selected_provider_id();

  bool operator==(const Prefs&) const = default;
};

std::vector<AiProviderConfig> default_ai_providers();
Prefs default_prefs();

// Appends the missing built-in providers, forces the first "ollama" entry to the local
// endpoint and its placeholder key, and keeps the selection only when it names an entry.
Prefs merge_default_providers(Prefs prefs);

// Strict reading: an object; unknown members skipped; the five first members required;
// a null for a defaulted member is a wrong type. Errors are the record reader's texts.
Result<Prefs> read_prefs(const Json& value);
// True for the name of one of the record's members ("weeklyAutoScan", ...).
bool is_prefs_member(std::string_view name);
// Keys in declaration order; providers as objects.
Json prefs_to_json(const Prefs& prefs);

}  // namespace pt
