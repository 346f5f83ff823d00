// cancel_scan: raises a running scan's cancel flag; null in every case.
#include "commands/command_handlers.hpp"

namespace pt {

Result<Json> cmd_cancel_scan(AppContext& ctx, ArgReader& args) {
  auto scan_id = args.required_text("scanId");
  if (!scan_id) return fail(scan_id.error());
  ctx.state->scan_jobs->read([&](auto& jobs) {
    if (auto it = jobs.find(*scan_id); it != jobs.end() && it->second) it->second->store(true);
  });
  return Json(nullptr);
}

}  // namespace pt
