#pragma once
// The lock every store rewritten whole (read, change, write) holds for that: an
// exclusive flock on the data folder, taken by the clean history (clean-history.json),
// the stored scans (last-scan.json, last-scan-summary.json, scan-results/) and the AI
// feedback (ai-feedback.json, ai-feedback-summary.json) alike. Each take opens the
// folder anew, and flocks on separate opens exclude each other within one process as
// between processes (the window and the server may run on one home at once), so one
// lock serves threads and processes. A store that cannot take it writes nothing: a
// writer elsewhere could otherwise lose its change or ours. Code holding the lock never
// takes it again: it would wait on itself.
#include <chrono>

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
  StoreLock() = default;
  UniqueFd folder_;  // closing it releases the lock
};

}  // namespace pt
