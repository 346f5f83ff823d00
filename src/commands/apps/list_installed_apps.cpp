// list_installed_apps: the applications of /Applications and ~/Applications with
// sizes, data locations and icons.
#include "apps/installed_app_list.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"

namespace pt {

Result<Json> cmd_list_installed_apps(AppContext& ctx, ArgReader&) {
  // Only the excluded applications are read: no key is taken from the key store.
  auto prefs = load_prefs(static_cast<KeyStore*>(nullptr)).value_or(default_prefs());
  Json out = Json::array();
  for (const auto& app : list_installed_apps(uninstall_environment(ctx), prefs))
    out.push_back(installed_app_to_json(app));
  return out;
}

}  // namespace pt
