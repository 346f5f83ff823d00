#pragma once
// The argument of clean_items: which scan items, how to remove them, and whether to
// only check and count.
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

enum class CleanMode { trash, permanent_delete };

// "Trash" or "Delete", as log contexts name the modes.
std::string_view clean_mode_log_name(CleanMode mode);

struct CleanRequest {
  std::vector<std::string> item_ids;
  CleanMode mode = CleanMode::trash;
  bool dry_run = false;  // absent or null: false
};

// "trash" or "delete", also as the one-key object {"trash": null}.
Result<CleanMode> read_clean_mode(const Json& value);
// Object form (unknown members skipped) or the array [itemIds, mode, dryRun].
Result<CleanRequest> read_clean_request(const Json& value);

}  // namespace pt
