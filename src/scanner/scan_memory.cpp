#include "scanner/scan_memory.hpp"

#include <thread>

#include "util/heap_settings.hpp"

namespace pt {

ScanMemory::~ScanMemory() {
  release();
}

void ScanMemory::keep(ScanIndex index) {
  index_ = std::move(index);
}

void ScanMemory::release() noexcept {
  if (!index_) return;
  try {
    // The walk's threads left their memory in many heaps: what is free goes back to the
    // system, so a long-running program does not keep every scan's peak.
    std::thread([doomed = std::move(*index_)]() mutable {
      doomed = ScanIndex{};
      return_free_memory();
    }).detach();
  } catch (...) {
    // No thread to spare: the memory is freed here instead.
  }
  index_.reset();
}

}  // namespace pt
