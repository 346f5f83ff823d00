// get_prefs and set_prefs. Both answer keys to the app's own page (its settings form
// edits them) and log nothing.
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"

namespace pt {

Result<Json> cmd_get_prefs(AppContext& ctx, ArgReader&) {
  if (auto loaded = load_prefs(ctx)) return prefs_to_json(*loaded);
  if (auto cached = cached_prefs(*ctx.state)) return prefs_to_json(*cached);
  return prefs_to_json(default_prefs());
}

Result<Json> cmd_set_prefs(AppContext& ctx, ArgReader& args) {
  auto prefs = args.required<Prefs>("prefs", read_prefs);
  if (!prefs) return fail(prefs.error());
  auto saved = save_prefs(*prefs, ctx.keys.get());
  if (!saved) return fail(saved.error());
  set_cached_prefs(*ctx.state, *saved);
  return prefs_to_json(*saved);
}

}  // namespace pt
