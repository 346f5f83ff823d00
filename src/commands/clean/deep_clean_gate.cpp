/*
 * Probes the permissions and lets the command continue only with full disk access. Otherwise the
 * log receives the state and blocked hints as data, while the caller receives a readable hint
 * naming the refused action.
 */
#include "commands/clean/deep_clean_gate.hpp"

#include "lib/app_context.hpp"
#include "lib/log_files.hpp"
#include "lib/permission_probes.hpp"

namespace pt {

Status deep_clean_access_gate(const AppContext& ctx, std::string_view log_message,
                              std::string_view action) {
  PermissionState state = check_permission_probes(ctx.roots);
  if (state.full_disk_access == FullDiskAccessState::granted) return {};
  Json context = Json::object();
  context["blockedHints"] = Json(permission_hints_to_json(state.blocked_hints));
  context["fullDiskAccess"] = full_disk_access_to_json(state.full_disk_access);
  log_backend("warn", "deep_clean", log_message, context);
  return fail(full_disk_access_hint(state, action));
}

}  // namespace pt
