// get_scan_results: a stored scan (by id, else the latest) with the current
// exclusions applied; null when there is none.
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"

namespace pt {

Result<Json> cmd_get_scan_results(AppContext& ctx, ArgReader& args) {
  auto scan_id = args.optional_text("scanId");
  if (!scan_id) return fail(scan_id.error());
  Prefs prefs = load_prefs_or_default(ctx);
  auto result = find_scan_result(*ctx.state->scan_results, *scan_id);
  if (!result) return Json(nullptr);
  // What was found goes back into the map unfiltered, under its own id.
  store_scan_result(*ctx.state->scan_results, *result);
  apply_scan_exclusions(*result, prefs);
  return scan_result_to_json(*result);
}

}  // namespace pt
