#pragma once
// The records of the cleanup history: one entry per finished cleanup (clean job,
// one-click job, uninstaller) with its removed items, failures and rule versions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/clean_failure.hpp"
#include "lib/safety.hpp"
#include "util/json.hpp"

namespace pt {

struct CleanHistoryItem {
  std::string item_id;
  std::string name;
  std::string path;
  std::uint64_t size = 0;  // bytes reclaimed for the item
  Safety safety = Safety::safe;
  std::string kind;
  std::optional<std::string> rule_id;
  std::optional<std::string> rule_version;

  bool operator==(const CleanHistoryItem&) const = default;
};

struct CleanHistoryRuleRef {
  std::string rule_id;
  std::string rule_version;
  std::uint64_t item_count = 0;

  bool operator==(const CleanHistoryRuleRef&) const = default;
};

struct CleanHistoryEntry {
  std::string id;
  std::string kind;  // "clean", "deep-clean" or "uninstall"
  std::string title;
  std::string completed_at;  // RFC 3339 UTC
  std::uint64_t freed_bytes = 0;
  std::uint64_t item_count = 0;
  std::uint64_t succeeded_count = 0;
  std::uint64_t failed_count = 0;
  // Missing in files of earlier versions; read as empty.
  std::vector<CleanHistoryItem> items;
  std::vector<CleanFailure> failures;
  std::vector<CleanHistoryRuleRef> rules;

  bool operator==(const CleanHistoryEntry&) const = default;
};

Json clean_history_item_to_json(const CleanHistoryItem& item);
Json clean_history_rule_ref_to_json(const CleanHistoryRuleRef& rule);
Json clean_history_entry_to_json(const CleanHistoryEntry& entry);
Json clean_history_to_json(const std::vector<CleanHistoryEntry>& entries);

// Object or array form, unknown members skipped.
Result<CleanHistoryItem> read_clean_history_item(const Json& value);
Result<CleanHistoryRuleRef> read_clean_history_rule_ref(const Json& value);
Result<CleanHistoryEntry> read_clean_history_entry(const Json& value);
// Strict: one JSON array of entries and nothing after it; any error fails it all.
Result<std::vector<CleanHistoryEntry>> read_clean_history(std::string_view text);

}  // namespace pt
