// prepare_problem_report, open_system_settings and reveal_in_finder: hand-offs to the
// desktop through the Launcher.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "commands/command_handlers.hpp"
#include "lib/problem_report.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

std::string settings_url(const std::string& target) {
  if (target == "login-items")
    return "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
  if (target == "notifications")
    return "x-apple.systempreferences:com.apple.Notifications-Settings.extension";
  if (target == "full-disk-access")
    return "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
  return "x-apple.systempreferences:";
}

// A path from the page never reaches a program as an option: a relative path is
// joined to the current folder, so it always starts with "/".
std::string absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  const char* cwd = ::getcwd(buf, sizeof buf);
  return path_join(cwd ? cwd : "/", path);
}

bool exists_without_following(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

Result<Json> cmd_prepare_problem_report(AppContext& ctx, ArgReader&) {
  if (!ctx.launcher) return fail(kNotAvailableHere);
  std::string today = format_local(std::chrono::system_clock::now(), "%Y-%m-%d");
  auto report = prepare_problem_report(*ctx.launcher, today);
  if (!report) return fail(report.error());
  return problem_report_result_to_json(*report);
}

Result<Json> cmd_open_system_settings(AppContext& ctx, ArgReader& args) {
  auto target = args.required_text("target");
  if (!target) return fail(target.error());
  if (!ctx.launcher) return fail(kNotAvailableHere);
  if (auto opened = ctx.launcher->open_url(settings_url(*target)); !opened)
    return fail(opened.error() == kLaunchFailed ? "open system settings failed" : opened.error());
  return Json(nullptr);
}

Result<Json> cmd_reveal_in_finder(AppContext& ctx, ArgReader& args) {
  auto path = args.required_text("path");
  if (!path) return fail(path.error());
  if (!ctx.launcher) return fail(kNotAvailableHere);
  std::string target = absolute_path(expand_tilde(*path));
  // The file manager does not report a missing item; answer as the Finder would.
  if (!exists_without_following(target)) return fail("open -R failed");
  if (auto shown = ctx.launcher->reveal(target); !shown)
    return fail(shown.error() == kLaunchFailed ? "open -R failed" : shown.error());
  return Json(nullptr);
}

}  // namespace pt
