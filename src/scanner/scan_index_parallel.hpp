#pragma once
// The scan index built by worker threads: each folder's entries are built whole by a
// worker, and the walk-ordered side only joins finished folders, counting them against
// the cap and summing the folder sizes. The result equals the sequential index's.
#include "scanner/scan_index.hpp"

namespace pt {

// `input.threads` workers (at least one), as many again once the walk finds itself waiting
// on the disk (`input.disk_wait`); progress as build_scan_index, without the
// final event.
ScanIndex build_scan_index_parallel(const ScanIndexInput& input);

}  // namespace pt
