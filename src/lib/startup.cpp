#include "lib/startup.hpp"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "platform/libplist_reader.hpp"
#include "platform/system_facilities.hpp"
#include "util/exception_text.hpp"

namespace pt {
namespace {

constexpr int kHeapArenas = 4;
// Blocks from this size up get pages of their own, returned to the system when freed.
constexpr int kLargeBlock = 1024 * 1024;

// A poisoned field answers no value from then on: the one line that says why.
void log_poisoned_field(std::string_view field, std::exception_ptr error) {
  log_backend("error", "state",
              "Shared state field poisoned by a failed change; it stays unusable until restart",
              Json{{"error", exception_text(error)}, {"field", std::string(field)}});
}

}  // namespace

std::shared_ptr<AppState> make_app_state() {
  auto state = std::make_shared<AppState>(log_poisoned_field);
  set_cached_prefs(*state, default_prefs());
  return state;
}

AppContext make_app_context(SystemRoots roots, std::shared_ptr<EventSink> events) {
  // Scans run on many threads, and glibc would give each its own heap: what a scan
  // frees then stays with the process, scan after scan. A few heaps (set before any
  // thread starts) keep a long-running program near what it holds, at no cost in speed.
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, kHeapArenas);
#endif
  // A fixed bound: glibc would otherwise raise it to the size of each large block freed
  // (a scan's index reaches several MiB), and later blocks below that would be carved
  // from the heaps, where what outlives a scan pins their pages scan after scan.
#ifdef M_MMAP_THRESHOLD
  ::mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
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
