#pragma once
// A fixture home and system root for the uninstaller: applications folders, data
// folders, prefs.json, the Trash in the fixture home, and the programs scripted.
#include <memory>
#include <string>

#include "apps/uninstall_env.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"

namespace pt::test {

class UninstallFixture {
 public:
  UninstallFixture();
  TempHome home;
  std::string sys;  // the system root (canonical)
  std::shared_ptr<ScriptedProcessRunner> du;
  std::shared_ptr<OnlyScriptedRunner> macos;
  UninstallEnv env;

  std::string system_apps() const { return sys + "/Applications"; }
  std::string user_apps() const { return home.path("Applications"); }
  // An application with an XML Info.plist of these facts.
  std::string app(const std::string& folder, const std::string& name, const std::string& bundle_id,
                  const std::string& display_name = "") const;
  // prefs.json with the five required keys and these lists.
  void prefs(const std::string& excluded_paths_json, const std::string& excluded_apps_json,
             const std::string& whitelist_json = "[]") const;
};

}  // namespace pt::test
