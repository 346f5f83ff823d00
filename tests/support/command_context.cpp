#include "support/command_context.hpp"

#include "lib/startup.hpp"

namespace pt::test {

AppContext make_command_context(std::shared_ptr<KeyStore> keys, std::shared_ptr<Launcher> launcher,
                                std::shared_ptr<ProcessRunner> runner) {
  AppContext ctx;
  ctx.state = make_app_state();
  ctx.keys = std::move(keys);
  ctx.launcher = std::move(launcher);
  ctx.runner = std::move(runner);
  return ctx;
}

Result<Json> call_command(AppContext& ctx, Result<Json> (*handler)(AppContext&, ArgReader&),
                          const char* name, Json args) {
  ArgReader reader(name, std::move(args));
  return handler(ctx, reader);
}

}  // namespace pt::test
