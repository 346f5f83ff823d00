#include "zorv_overview/status_environment.hpp"

#include "system_optimization/action_environment.hpp"

namespace pt {

StatusEnvironment status_environment_of(const AppContext& ctx) {
  // A HOME that is not absolute counts as unset, as for the maintenance actions.
  auto home = maintenance_home(process_environment());
  std::optional<std::string> trash;
  if (home && ctx.trash) trash = ctx.trash->trash_folder();
  return StatusEnvironment{
      *ctx.system_programs, *ctx.system_info, *ctx.clock, *ctx.plist, ctx.roots, home, trash};
}

}  // namespace pt
