/*
 * Gathers the outside dependencies of an assessment from the application context.
 */
#include "system_assessment/assessment_environment.hpp"

#include "lib/permission_probes.hpp"

namespace pt {

AssessmentEnv assessment_environment_of(const AppContext& ctx) {
  // Copied into the closure so that the probe does not refer back to ctx. The probe runs on each
  // call, not here.
  SystemRoots roots = ctx.roots;
  return AssessmentEnv{
      status_environment_of(ctx),
      make_maintenance_env(*ctx.system_programs, *ctx.clock, ctx.roots),
      process_environment(),
      [roots] { return check_permission_probes(roots).full_disk_access; },
      ctx.roots.resolve("/opt/homebrew/var/homebrew/cache"),
  };
}

}  // namespace pt
