#pragma once
// The index walk's "filesystem" progress: an event every 500 counted entries, along
// 2–8 % of the scan, measured against the most the roots may count.

#include <cstdint>
#include <string>

#include "scanner/scan_index.hpp"

namespace pt {

class IndexProgress {
 public:
  explicit IndexProgress(const ScanIndexInput& in);
  void count(const std::string& path);

 private:
  const ScanIndexInput& in_;
  std::uint64_t walked_ = 0;
  std::uint64_t expected_ = 1;
};

}  // namespace pt
