/*
 * Publishes each new plan in two places of the app state, by id and as the last one, both sharing
 * one immutable object.
 */
#include "commands/clean/shown_plans.hpp"

#include "state/app_state.hpp"

namespace pt {

void keep_shown_plan(AppState& state, const std::shared_ptr<const DeepCleanPlan>& plan) {
  state.deep_clean_plans->update([&](auto& plans) { plans[plan->id] = plan; });
  state.last_deep_clean_plan->update([&](auto& last) { last = plan; });
}

std::shared_ptr<const DeepCleanPlan> last_shown_plan(const AppState& state) {
  return state.last_deep_clean_plan->get();
}

// The returned pointer points into the plan, so the caller must keep that plan alive while using
// it.
const DeepCleanItem* plan_item(const DeepCleanPlan* plan, const std::string& id) {
  if (!plan) return nullptr;
  for (const auto& group : plan->groups)
    for (const auto& item : group.items)
      if (item.id == id) return &item;
  return nullptr;
}

}  // namespace pt
