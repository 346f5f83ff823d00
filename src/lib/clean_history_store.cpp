/*
 * Keeps the cleanup history in one JSON file and limits it by age and by number of entries.
 * Loading turns every kind of failure into an absent value, while appending reports failures,
 * because it is about to replace the file. Both the pruned load and the append go through
 * prune_clean_history, so what is shown and what is stored follow the same limits.
 */
#include "lib/clean_history_store.hpp"

#include <algorithm>

#include "lib/app_context.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "lib/store_lock.hpp"
#include "lib/stored_file.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/rfc3339_instant.hpp"
#include "util/text.hpp"

namespace pt {

// The clock is read at this call, so a retention kept for later use goes on pruning against the
// old moment.
HistoryRetention history_retention(const Prefs& prefs) {
  return HistoryRetention{std::chrono::system_clock::now(), prefs.keepHistoryDays};
}

HistoryRetention history_retention(const AppContext&) {
  // Only the retention is needed: no key is read from the key store for it.
  auto prefs = load_prefs(static_cast<KeyStore*>(nullptr));
  return history_retention(prefs ? *prefs : default_prefs());
}

std::optional<std::vector<CleanHistoryEntry>> load_clean_history() {
  auto path = app_data_file(kCleanHistoryFile);
  if (!path) return std::nullopt;
  auto stored = read_stored_file<std::vector<CleanHistoryEntry>>(*path, kCleanHistoryMaxBytes,
                                                                 read_clean_history);
  if (!stored || stored->state != StoredFileState::parsed) return std::nullopt;
  return std::move(stored->value);
}

std::vector<CleanHistoryEntry> prune_clean_history(std::vector<CleanHistoryEntry> entries,
                                                   const HistoryRetention& retention) {
  Instant cutoff = instant_of(retention.now);
  // Widened before multiplying: 30 days give 2,592,000 seconds, but the largest keep_days, 65535,
  // gives 5,662,224,000, which does not fit in 32 bits.
  cutoff.seconds -= static_cast<std::int64_t>(retention.keep_days) * 86400;
  std::erase_if(entries, [&](const CleanHistoryEntry& e) {
    auto at = parse_rfc3339_instant(e.completed_at);
    // The comparison is strict, so an entry exactly at the cutoff stays.
    return at && *at < cutoff;
  });
  // Stability matters to append_clean_history: its new entry comes first and so stays ahead of
  // stored ones with an equal completed_at.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CleanHistoryEntry& a, const CleanHistoryEntry& b) {
                     // Text order is time order only while the times share one UTC form:
                     // "10:00:00+02:00" sorts ahead of "09:00:00Z" on the same day, though it is
                     // the earlier instant.
                     return a.completed_at > b.completed_at;  // bytes, not dates
                   });
  // Must follow the sort, so that the entries cut off are those with the smallest completed_at.
  if (entries.size() > kCleanHistoryCap) entries.resize(kCleanHistoryCap);
  return entries;
}

std::vector<CleanHistoryEntry> load_pruned_clean_history(const HistoryRetention& retention) {
  auto entries = load_clean_history();
  return prune_clean_history(entries ? std::move(*entries) : std::vector<CleanHistoryEntry>{},
                             retention);
}

Status append_clean_history(const CleanHistoryEntry& entry, const HistoryRetention& retention) {
  // Taken before the read and held until return; otherwise two appends could read the same list
  // and the later write would drop the other's entry.
  auto lock = StoreLock::take();
  if (!lock) return fail(lock.error());
  auto path = app_data_file(kCleanHistoryFile);
  if (!path) return fail(path.error());
  auto stored = read_stored_for_rewrite<std::vector<CleanHistoryEntry>>(
      *path, kCleanHistoryMaxBytes, read_clean_history, "clean_history");
  if (!stored) return fail(stored.error());  // never overwrite what could not be read
  std::vector<CleanHistoryEntry> entries;
  entries.reserve(stored->size() + 1);
  entries.push_back(entry);
  for (auto& e : *stored) entries.push_back(std::move(e));
  // The new entry is pruned like the rest: with 100 current entries stored, 101 are sorted and the
  // last one goes.
  entries = prune_clean_history(std::move(entries), retention);
  return write_file_atomic(*path, to_pretty(clean_history_to_json(entries)));
}

Status store_clean_history_entry(const CleanHistoryEntry& entry,
                                 const HistoryRetention& retention) {
  Status saved = append_clean_history(entry, retention);
  // The job's answer is already out; the log is where a lost entry is told.
  if (!saved)
    log_backend("error", "clean_history", "Clean history entry could not be saved",
                Json{{"entryId", entry.id}, {"error", saved.error()}});
  return saved;
}

}  // namespace pt
