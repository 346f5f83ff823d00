#pragma once
// The stores the program rewrites whole (read, change, write) and the lock each holds
// for that: its own mutex within the process, then an exclusive flock on the data
// folder against other processes (the window and the server may run on one home at
// once). A store that cannot take both writes nothing: a writer elsewhere could
// otherwise lose its change or ours. The one flock covers every store, so code holding
// one store's lock never takes another's: it would wait on itself.
#include <mutex>

#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

enum class Store {
  clean_history,  // clean-history.json
  scan_results,   // last-scan.json, last-scan-summary.json, scan-results/
  ai_feedback,    // ai-feedback.json, ai-feedback-summary.json
};

class StoreLock {
 public:
  // Creates the data folder when missing; errors are the system's texts.
  static Result<StoreLock> take(Store store);

 private:
  explicit StoreLock(std::mutex& m) : guard_(m) {}
  std::unique_lock<std::mutex> guard_;
  UniqueFd folder_;  // released (closed) before the process lock
};

}  // namespace pt
