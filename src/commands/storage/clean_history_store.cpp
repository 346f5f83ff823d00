#include "commands/storage/clean_history_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "lib/app_context.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/rfc3339_instant.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

enum class FileState { missing, parsed, unparsable };

struct StoredHistory {
  FileState state = FileState::missing;
  std::vector<CleanHistoryEntry> entries;
};

// Errors only when the file exists but cannot be read.
Result<StoredHistory> read_stored_history(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return StoredHistory{};
    return fail(os_error_text(errno));
  }
  auto text = read_file(path);
  if (!text) return fail(text.error());
  auto entries = read_clean_history(*text);
  if (!entries) return StoredHistory{FileState::unparsable, {}};
  return StoredHistory{FileState::parsed, std::move(*entries)};
}

// Held for the whole read-change-write of an append: the process's own lock, then a
// lock on the data folder against other processes. An append that cannot take both
// writes nothing: another writer could otherwise lose its entry or ours.
class HistoryLock {
 public:
  static Result<HistoryLock> take(const std::string& folder) {
    HistoryLock lock;
    lock.folder_ = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lock.folder_.valid()) return fail(os_error_text(errno));
    while (::flock(lock.folder_.get(), LOCK_EX) != 0)
      if (errno != EINTR) return fail(os_error_text(errno));
    return lock;
  }

 private:
  HistoryLock() : guard_(process_mutex()) {}
  static std::mutex& process_mutex() {
    static std::mutex m;
    return m;
  }
  std::unique_lock<std::mutex> guard_;
  UniqueFd folder_;  // released (closed) before the process lock
};

}  // namespace

HistoryRetention history_retention(const AppContext&) {
  // Only the retention is needed: no key is read from the key store for it.
  auto prefs = load_prefs(static_cast<KeyStore*>(nullptr));
  return HistoryRetention{std::chrono::system_clock::now(),
                          prefs ? prefs->keepHistoryDays : default_prefs().keepHistoryDays};
}

std::optional<std::vector<CleanHistoryEntry>> load_clean_history() {
  auto path = app_data_file(kCleanHistoryFile);
  if (!path) return std::nullopt;
  auto stored = read_stored_history(*path);
  if (!stored || stored->state != FileState::parsed) return std::nullopt;
  return std::move(stored->entries);
}

std::vector<CleanHistoryEntry> prune_clean_history(std::vector<CleanHistoryEntry> entries,
                                                   const HistoryRetention& retention) {
  Instant cutoff = instant_of(retention.now);
  cutoff.seconds -= static_cast<std::int64_t>(retention.keep_days) * 86400;
  std::erase_if(entries, [&](const CleanHistoryEntry& e) {
    auto at = parse_rfc3339_instant(e.completed_at);
    return at && *at < cutoff;
  });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CleanHistoryEntry& a, const CleanHistoryEntry& b) {
                     return a.completed_at > b.completed_at;  // bytes, not dates
                   });
  if (entries.size() > kCleanHistoryCap) entries.resize(kCleanHistoryCap);
  return entries;
}

std::vector<CleanHistoryEntry> load_pruned_clean_history(const HistoryRetention& retention) {
  auto entries = load_clean_history();
  return prune_clean_history(entries ? std::move(*entries) : std::vector<CleanHistoryEntry>{},
                             retention);
}

Status append_clean_history(const CleanHistoryEntry& entry, const HistoryRetention& retention) {
  auto folder = app_data_dir();
  if (!folder) return fail(folder.error());
  if (auto made = create_dirs(*folder); !made) return made;
  std::string path = *folder + "/" + kCleanHistoryFile;

  auto lock = HistoryLock::take(*folder);
  if (!lock) return fail(lock.error());
  auto stored = read_stored_history(path);
  if (!stored) return fail(stored.error());  // never overwrite what could not be read
  if (stored->state == FileState::unparsable) {
    if (auto aside = move_aside(path); !aside) return fail(aside.error());
  }
  std::vector<CleanHistoryEntry> entries;
  entries.reserve(stored->entries.size() + 1);
  entries.push_back(entry);
  for (auto& e : stored->entries) entries.push_back(std::move(e));
  entries = prune_clean_history(std::move(entries), retention);
  return write_file_atomic(path, to_pretty(clean_history_to_json(entries)));
}

Status append_clean_history(const AppContext& ctx, const CleanHistoryEntry& entry) {
  Status saved = append_clean_history(entry, history_retention(ctx));
  // The job's answer is already out; the log is where a lost entry is told.
  if (!saved)
    log_backend("error", "clean_history", "Clean history entry could not be saved",
                Json{{"entryId", entry.id}, {"error", saved.error()}});
  return saved;
}

}  // namespace pt
