/*
 * Builds the shared state and the context of services in one pass. The process runner is made
 * before the system program runner and the launcher, because both are given that same runner.
 */
#include "lib/startup.hpp"

#include "lib/prefs_store.hpp"
#include "platform/libplist_reader.hpp"
#include "platform/system_facilities.hpp"
#include "util/heap_settings.hpp"

namespace pt {

std::shared_ptr<AppState> make_app_state() {
  auto state = std::make_shared<AppState>();
  // Filled before the state is handed out, so no caller meets an unset cache.
  set_cached_prefs(*state, default_prefs());
  return state;
}

AppContext make_app_context(SystemRoots roots, std::shared_ptr<EventSink> events) {
  settle_heap();
  AppContext ctx;
  ctx.state = make_app_state();
  ctx.events = std::move(events);
  ctx.pool = std::make_shared<BlockingPool>();
  ctx.runner = make_process_runner();
  ctx.system_programs = make_system_program_runner(ctx.runner);
  ctx.system_info = make_system_info();
  ctx.clock = std::make_shared<SystemClock>();
  ctx.trash = make_trash();
  ctx.keys = make_key_store();
  ctx.roots = std::move(roots);
  ctx.plist = make_plist_reader();
  // Built last: it runs its programs through ctx.runner.
  ctx.launcher = make_launcher(ctx.runner);
  return ctx;
}

}  // namespace pt
