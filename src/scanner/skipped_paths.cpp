/*
 * Counts every refused path while keeping a short list of distinct display forms, fed either one
 * path at a time or by merging a later record.
 */
#include "scanner/skipped_paths.hpp"

#include <algorithm>
#include <vector>

#include "util/app_paths.hpp"
#include "util/saturating.hpp"

namespace pt {

namespace {

void keep_distinct(std::vector<std::string>& list, std::string shown) {
  if (list.size() >= kSkippedPathsKept) return;
  if (std::find(list.begin(), list.end(), shown) == list.end()) list.push_back(std::move(shown));
}

}  // namespace

void record_skipped_path(ScanPermissionDiagnostics& diagnostics, const std::string& path) {
  diagnostics.permission_denied_count = saturating_add(diagnostics.permission_denied_count, 1);
  // A full list skips the display conversion; the count has already grown, so it can exceed the
  // list's length.
  if (diagnostics.skipped_paths.size() >= kSkippedPathsKept) return;
  keep_distinct(diagnostics.skipped_paths, display_path(path));
}

void append_skipped_paths(ScanPermissionDiagnostics& diagnostics,
                          const ScanPermissionDiagnostics& later) {
  diagnostics.permission_denied_count =
      saturating_add(diagnostics.permission_denied_count, later.permission_denied_count);
  // With six paths here and four new ones in `later`, the first two enter and the rest are
  // dropped.
  for (const auto& shown : later.skipped_paths) keep_distinct(diagnostics.skipped_paths, shown);
}

}  // namespace pt
