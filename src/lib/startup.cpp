#include "lib/startup.hpp"

#include "platform/linux/gio_trash.hpp"

namespace pt {

AppContext make_app_context(SystemRoots roots, std::shared_ptr<EventSink> events) {
  AppContext ctx;
  ctx.state = std::make_shared<AppState>();
  ctx.events = std::move(events);
  ctx.pool = std::make_shared<BlockingPool>();
  ctx.trash = std::make_shared<GioTrash>();
  ctx.roots = std::move(roots);
  return ctx;
}

}  // namespace pt
