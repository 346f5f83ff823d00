#pragma once
// clean-history.json in the application data folder: newest first, at most 100
// entries, none older than the retention. Every operation reads the file afresh.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/clean_history_records.hpp"
#include "util/time_text.hpp"

namespace pt {

struct AppContext;
struct Prefs;

inline constexpr const char* kCleanHistoryFile = "clean-history.json";
inline constexpr std::size_t kCleanHistoryCap = 100;
// A larger file is never read: as many entries as kept, each the clean of a scan's
// every item, stay far below it.
inline constexpr std::uint64_t kCleanHistoryMaxBytes = 128ULL << 20;

struct HistoryRetention {
  SystemTime now;
  std::uint16_t keep_days = 30;
};

// The keepHistoryDays of these preferences, and now.
HistoryRetention history_retention(const Prefs& prefs);
// The same of the stored preferences (the defaults when they cannot be read).
HistoryRetention history_retention(const AppContext& ctx);

// Absent when the data folder is unknown or the file is missing, unreadable or not a
// valid history.
std::optional<std::vector<CleanHistoryEntry>> load_clean_history();

// Drops entries whose readable completedAt lies before now − keep_days (unreadable
// times are kept), sorts by the bytes of completedAt, greatest first (stable), and
// keeps the first 100.
std::vector<CleanHistoryEntry> prune_clean_history(std::vector<CleanHistoryEntry> entries,
                                                   const HistoryRetention& retention);

std::vector<CleanHistoryEntry> load_pruned_clean_history(const HistoryRetention& retention);

// Inserts the entry at the front of the stored list, prunes and writes the file whole
// (a temporary file renamed into place). Appends hold the stores' lock (StoreLock), so
// they are serialised within the process and between processes (a folder that cannot
// be opened or locked in time is an error, and nothing is written). A file that cannot
// be parsed, or is past kCleanHistoryMaxBytes, is renamed aside first
// ("clean-history.json.unreadable-<time>", with an error line); one that cannot be read
// is left as it is and its error returned. Errors are the system's wording.
Status append_clean_history(const CleanHistoryEntry& entry, const HistoryRetention& retention);
// For a job whose answer is already out: the same, with a failure also logged as an
// error.
Status store_clean_history_entry(const CleanHistoryEntry& entry, const HistoryRetention& retention);

}  // namespace pt
