/*
 * Counts walked entries and reports progress at intervals, measured against the number of roots
 * times the per-root cap.
 */
#include "scanner/index_progress.hpp"

#include <limits>

#include "util/app_paths.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kProgressEvery = 500;

}  // namespace

IndexProgress::IndexProgress(const ScanIndexInput& in) : in_(in) {
  const std::uint64_t n = in.roots.size();
  // The division tests for overflow before the product is formed; a product too large is held at
  // the maximum.
  expected_ = n > std::numeric_limits<std::uint64_t>::max() / kIndexRootCap
                  ? std::numeric_limits<std::uint64_t>::max()
                  : n * kIndexRootCap;
  // With no roots the product is 0, so 1 keeps the total from being zero.
  if (expected_ == 0) expected_ = 1;
}

void IndexProgress::count(const std::string& path) {
  ++walked_;
  if (walked_ % kProgressEvery == 0) {
    report_category_progress(in_.progress, "filesystem", in_.counters.files, in_.counters.bytes,
                             display_path(path), progress_along(0.02f, 0.08f, walked_, expected_));
  }
}

}  // namespace pt
