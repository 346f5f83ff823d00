#pragma once
// The end of every removal job: the scan results stop offering what it removed.
#include <vector>

#include "lib/app_context.hpp"
#include "lib/clean_history_records.hpp"

namespace pt {

void forget_cleaned_items(const AppContext& ctx, const std::vector<CleanHistoryItem>& removed);

}  // namespace pt
