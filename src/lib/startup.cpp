#include "lib/startup.hpp"

namespace pt {

AppContext make_app_context(SystemRoots roots, std::shared_ptr<EventSink> events) {
  AppContext ctx;
  ctx.state = std::make_shared<AppState>();
  ctx.events = std::move(events);
  ctx.pool = std::make_shared<BlockingPool>();
  ctx.roots = std::move(roots);
  return ctx;
}

}  // namespace pt
