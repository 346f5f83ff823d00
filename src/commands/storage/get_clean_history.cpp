// get_clean_history: the pruned history, newest first. Reading never fails: anything
// unreadable is an empty history.
#include "commands/command_handlers.hpp"
#include "lib/clean_history_store.hpp"

namespace pt {

Result<Json> cmd_get_clean_history(AppContext& ctx, ArgReader&) {
  return clean_history_to_json(load_pruned_clean_history(history_retention(ctx)));
}

}  // namespace pt
