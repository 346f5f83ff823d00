/*
 * Both methods hold the same mutex, so each event kept goes into exactly one taken batch.
 */
#include "scanner/recorded_progress.hpp"

#include <utility>

namespace pt {

void RecordedProgress::keep(const ScanProgressEvent& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<ScanProgressEvent> RecordedProgress::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

}  // namespace pt
