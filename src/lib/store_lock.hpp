#pragma once
// The lock every store rewritten whole (read, change, write) holds for that: an
// exclusive flock on the data folder, taken by the clean history (clean-history.json),
// the stored scans (last-scan.json, last-scan-summary.json, scan-results/) and the AI
// feedback (ai-feedback.json, ai-feedback-summary.json) alike, against other processes
// (the window and the server may run on one home at once). The process's own writers
// first queue on one mutex without a limit: they hold it only for their own writes, and
// a long one (a large scan synced to disk) must not make a history entry fail. Only the
// wait for the flock, which anyone who can open the folder can hold, is bounded. A store
// that cannot take the lock writes nothing: a writer elsewhere could otherwise lose its
// change or ours. Code holding the lock never takes it again: it would wait on itself.
#include <chrono>
#include <mutex>

#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

// How long a write waits for a lock held elsewhere before it fails: anyone who can
// open the data folder can hold it, and no command waits on them for long.
inline constexpr std::chrono::milliseconds kStoreLockWait{3000};

class StoreLock {
 public:
  // Creates the data folder when missing and makes it the owner's alone. When the lock
  // stays held elsewhere for kStoreLockWait, fails with EWOULDBLOCK's text and logs a
  // line; other errors are the system's texts.
  static Result<StoreLock> take();

 private:
  explicit StoreLock(std::mutex& m) : guard_(m) {}
  std::unique_lock<std::mutex> guard_;
  UniqueFd folder_;  // closing it releases the flock, before the mutex
};

}  // namespace pt
