/*
 * Probes access anew on each call and answers the state as JSON.
 */
#include "commands/command_handlers.hpp"
#include "lib/permission_probes.hpp"

namespace pt {

Result<Json> cmd_check_permissions(AppContext& ctx, ArgReader&) {
  return permission_state_to_json(check_permission_probes(ctx.roots));
}

}  // namespace pt
