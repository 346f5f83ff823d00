/*
 * Sets up the surroundings for the uninstaller tests: real folders and a Trash in a temporary
 * home, with external programs replaced by scripted ones. The constructor creates the folders and
 * fills env; a test then adds bundles with app and settings with prefs.
 */
#include "apps/uninstall_fixture.hpp"

#include <climits>
#include <cstdlib>

#include "platform/libplist_reader.hpp"
#include "platform/linux/freedesktop_trash.hpp"
#include "support/bundle_fixture.hpp"
#include "util/app_paths.hpp"

namespace pt::test {

UninstallFixture::UninstallFixture() {
  make_dirs(home.root() + "/sys");
  // realpath needs an existing folder, hence make_dirs first. Given a null buffer it allocates the
  // result, which has to be freed after the copy.
  char* real = ::realpath((home.root() + "/sys").c_str(), nullptr);
  sys = real;
  std::free(real);
  make_dirs(system_apps());
  make_dirs(user_apps());
  du = std::make_shared<ScriptedProcessRunner>();
  du->outcome = cannot_start();  // sizes from walks unless a test scripts du
  macos = std::make_shared<OnlyScriptedRunner>();
  env.roots = SystemRoots(sys);
  env.plist = make_plist_reader();
  // env shares du and macos with the members, so a test can script them after construction.
  env.runner = du;
  env.system_programs = macos;
  env.trash = std::make_shared<FreedesktopTrash>();
}

std::string UninstallFixture::app(const std::string& folder, const std::string& name,
                                  const std::string& bundle_id,
                                  const std::string& display_name) const {
  // The values go into the XML unescaped and must not contain & or <. An empty identifier or
  // display name leaves its key out.
  std::string body = "<dict>";
  if (!bundle_id.empty()) body += "<key>CFBundleIdentifier</key><string>" + bundle_id + "</string>";
  if (!display_name.empty())
    body += "<key>CFBundleDisplayName</key><string>" + display_name + "</string>";
  body += "<key>CFBundleShortVersionString</key><string>1.0</string></dict>";
  auto path = make_bundle(folder, name, body);
  write_file(path + "/Contents/MacOS/bin", std::string(1000, 'x'));
  return path;
}

void UninstallFixture::prefs(const std::string& excluded_paths_json,
                             const std::string& excluded_apps_json,
                             const std::string& whitelist_json) const {
  auto file = app_data_file("prefs.json");
  make_dirs(file->substr(0, file->rfind('/')));
  // The lists are inserted as JSON text, so each argument has to be a complete array.
  write_file(
      *file,
      R"({"weeklyAutoScan":false,"notifyLowDisk":false,"keepHistoryDays":30,"excludedPaths":)" +
          excluded_paths_json + R"(,"excludedApps":)" + excluded_apps_json +
          R"(,"cleanWhitelistPaths":)" + whitelist_json + "}");
}

}  // namespace pt::test
