#pragma once
// The clean job's per-item checks, run right before the item is acted on: the removal
// pipeline with the clean job's steps and texts. A passing item is pinned (canonical
// path, device and inode) so the removal acts on exactly what was checked.
#include <cstdint>
#include <string>

#include "commands/clean/clean_request.hpp"
#include "lib/prefs.hpp"
#include "removal/removal_pipeline.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

inline constexpr std::uint64_t kCleanSizeWalkCap = 120000;

// The clean job's texts: the pipeline's defaults.
inline constexpr RemovalTexts kCleanTexts = removal_texts({});

struct CheckedCleanItem {
  std::uint64_t measured_size = 0;
  CheckedTarget target;
};

// The clean job's view of the pipeline: lossless path text, excluded path (also one
// inside the item, or by identity), excluded application, present, not a link,
// canonical, in an allowed root, canonical path strictly inside one, status readable,
// pinned, the pinned path not excluded nor the program's own data, file candidates
// still files, stored type label unchanged, no permanent delete of risky items, size
// not dropped to 0, size not grown beyond half again plus 1 MiB.
RemovalJob clean_removal_job(const Prefs& prefs, const CleanRoots& roots);
RemovalSubject clean_removal_subject(const CleanItem& item, CleanMode mode, const Prefs& prefs);

// The pipeline over one item; the measured size and the pinned target.

Result<CheckedCleanItem> check_clean_item(const CleanItem& item, CleanMode mode, const Prefs& prefs,
                                          const CleanRoots& roots, const RemovalHooks& hooks = {});

}  // namespace pt
