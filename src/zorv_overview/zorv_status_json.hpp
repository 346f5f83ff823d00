#pragma once
// The JSON form of the status overview: keys in field order, lists always arrays,
// floats in their shortest form (null when not finite), "sensors" null when absent.
#include "util/json.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

Json zorv_status_to_json(const ZorvStatus& status);
Json space_analysis_to_json(const SpaceAnalysis& analysis);
Json zorv_overview_to_json(const ZorvOverview& overview);

}  // namespace pt
