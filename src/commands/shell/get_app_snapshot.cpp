/*
 * Hands the command straight to build_app_snapshot, which does the work.
 */
#include "commands/command_handlers.hpp"
#include "commands/shell/app_snapshot.hpp"

namespace pt {

Result<Json> cmd_get_app_snapshot(AppContext& ctx, ArgReader&) {
  return build_app_snapshot(ctx);
}

}  // namespace pt
