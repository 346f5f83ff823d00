#pragma once
// The one-click plan from the six sources. Pure planning: reads the file system and
// runs du, changes nothing, never fails (a missing folder only yields fewer items).
#include "clean_plan/deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"

namespace pt {

struct Prefs;

DeepCleanPlan build_deep_clean_plan(const Prefs& prefs, const PlanEnvironment& env);

}  // namespace pt
