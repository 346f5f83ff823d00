#pragma once
// A context for calling command handlers directly: fresh state with the default
// preferences cached, and the given fakes as platform services.
#include <memory>

#include "lib/app_context.hpp"
#include "lib/arg_reader.hpp"

namespace pt::test {

AppContext make_command_context(std::shared_ptr<KeyStore> keys = nullptr,
                                std::shared_ptr<Launcher> launcher = nullptr,
                                std::shared_ptr<ProcessRunner> runner = nullptr);

// Runs one handler as the bridge would, with `args` as its named arguments.
Result<Json> call_command(AppContext& ctx, Result<Json> (*handler)(AppContext&, ArgReader&),
                          const char* name, Json args = Json::object());

}  // namespace pt::test
