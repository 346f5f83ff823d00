/*
 * Builds the uninstaller's environment from the application context, sharing its runners and
 * Trash; a missing property-list reader is made here, so plist is never null, and du_program keeps
 * its default.
 */
#include "apps/uninstall_env.hpp"

#include "lib/app_context.hpp"
#include "platform/libplist_reader.hpp"

namespace pt {

UninstallEnv uninstall_environment(const AppContext& ctx) {
  UninstallEnv env;
  env.roots = ctx.roots;
  env.plist = ctx.plist ? std::shared_ptr<const PlistReader>(ctx.plist)
                        : std::shared_ptr<const PlistReader>(make_plist_reader());
  env.runner = ctx.runner;
  env.system_programs = ctx.system_programs;
  env.trash = ctx.trash;
  return env;
}

}  // namespace pt
