#pragma once
// The one-click plans the user was shown. Execution carries only item ids, so what the
// Trash item may remove comes from here: the entries the plan shown last saw there.
#include <memory>

#include "clean_plan/deep_clean_plan.hpp"

namespace pt {

struct AppState;

// Keeps `plan` under its id (the one-click item analysis reads it) and as the plan
// shown last. An unusable store only skips keeping it.
void keep_shown_plan(AppState& state, const std::shared_ptr<const DeepCleanPlan>& plan);

// The plan answered last; none before the first, or when the store is unusable.
std::shared_ptr<const DeepCleanPlan> last_shown_plan(const AppState& state);

// The item `id` of `plan`; none without a plan or such an item.
const DeepCleanItem* plan_item(const DeepCleanPlan* plan, const std::string& id);

}  // namespace pt
