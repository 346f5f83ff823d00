#pragma once
// The clean job: each item checked again, announced, then moved to the Trash,
// removed permanently or (dry run) only counted; one history entry, a final event
// and the closing log line. An item whose path an earlier item of the job already
// took away is only announced.
#include <string>
#include <vector>

#include "commands/clean/clean_request.hpp"
#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "removal/checked_target.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

struct CleanJob {
  std::string job_id;
  std::vector<CleanItem> items;  // copies, in resolution order
  CleanMode mode = CleanMode::trash;
  bool dry_run = false;
  Prefs prefs;  // the snapshot taken when the job was made
};

// Runs the whole job on the calling thread. `hooks` run within each item's checks and
// between the checks and its removal (tests only).
void run_clean_job(const AppContext& ctx, const CleanJob& job, const RemovalHooks& hooks = {});

}  // namespace pt
