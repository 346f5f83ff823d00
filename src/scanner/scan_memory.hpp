#pragma once
// What a scan leaves behind to be freed: its shared index. Freeing a few hundred
// thousand paths takes a while and competes with the work that follows for the heaps,
// so it waits until whoever ran the scan has written and announced the result, then
// runs on a thread of its own.
#include <optional>

#include "scanner/scan_index.hpp"

namespace pt {

class ScanMemory {
 public:
  ScanMemory() = default;
  ScanMemory(const ScanMemory&) = delete;
  ScanMemory& operator=(const ScanMemory&) = delete;
  // Anything still kept is released.
  ~ScanMemory();

  // Keeps the index until release().
  void keep(ScanIndex index);
  // Frees what is kept on a thread of its own, then hands the freed memory back to the
  // system; at once when nothing is kept.
  void release() noexcept;

 private:
  std::optional<ScanIndex> index_;
};

}  // namespace pt
