/*
 * Measures a batch of folders in parallel and returns their sizes keyed by path and cap.
 */
#include "clean_plan/plan_sizes_ahead.hpp"

#include <algorithm>

#include "clean_plan/plan_environment.hpp"
#include "util/parallel_for.hpp"

namespace pt {

PlanSizes measure_plan_sizes(const std::vector<PlanSizeRequest>& requests,
                             const PlanEnvironment& env, std::size_t concurrency) {
  std::vector<PlanSizeRequest> distinct = requests;
  // unique drops only neighbours, hence the sort; one path with two caps stays two requests.
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // Sized up front so each task writes its own slot without a lock.
  std::vector<std::uint64_t> sizes(distinct.size(), 0);
  parallel_for(distinct.size(), concurrency, [&](std::size_t i) {
    sizes[i] = env.measure(distinct[i].first, distinct[i].second);
  });
  PlanSizes out;
  for (std::size_t i = 0; i < distinct.size(); ++i) out.emplace(distinct[i], sizes[i]);
  return out;
}

}  // namespace pt
