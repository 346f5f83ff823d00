#pragma once
// The one-click plan's folder sizes, measured ahead and at once: a first run of the
// sources only notes which folders they would measure, those are measured
// concurrently (each du its own process), and the real run reads the sizes back. The
// plan is the one the sources give measuring one folder after another.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pt {

struct PlanEnvironment;

// Folders measured at once.
inline constexpr std::size_t kPlanMeasureConcurrency = 8;

using PlanSizeRequest = std::pair<std::string, std::uint64_t>;  // path, entry cap
using PlanSizes = std::map<PlanSizeRequest, std::uint64_t>;

// Measures each distinct request with `env` (up to `concurrency` at once).
PlanSizes measure_plan_sizes(const std::vector<PlanSizeRequest>& requests,
                             const PlanEnvironment& env,
                             std::size_t concurrency = kPlanMeasureConcurrency);

}  // namespace pt
