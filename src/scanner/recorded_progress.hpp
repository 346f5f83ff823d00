#pragma once
// "scan-progress" events kept instead of sent: a category built beside others records
// its events here, and the scan sends them at the category's turn.
#include <mutex>
#include <vector>

#include "scanner/scan_progress.hpp"

namespace pt {

class RecordedProgress {
 public:
  void keep(const ScanProgressEvent& event);
  // The events kept so far, in the order they came; the record is left empty.
  std::vector<ScanProgressEvent> take();

 private:
  std::mutex mutex_;
  std::vector<ScanProgressEvent> events_;
};

}  // namespace pt
