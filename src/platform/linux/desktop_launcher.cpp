#include "platform/linux/desktop_launcher.hpp"

#include <gio/gio.h>

#include <cerrno>
#include <chrono>

#include "platform/linux/session_bus.hpp"
#include "platform/program_path.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Long enough for xdg-open or xdg-email to fail on a bad argument or a missing handler.
// A program still running then has taken the work over (a mail client may stay open as
// long as the user writes): it counts as started, and the command thread goes on.
constexpr std::chrono::seconds kHandOffWait{2};

std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

bool looks_like_option(const std::string& value) {
  return !value.empty() && value[0] == '-';
}

}  // namespace

Status show_items_over_dbus(const std::string& file_uri) {
  if (!session_bus_known()) return fail(kNoSessionBus);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return fail(take_error(error));
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", file_uri.c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) return fail(take_error(error));
  g_variant_unref(reply);
  return {};
}

DesktopLauncher::DesktopLauncher(std::shared_ptr<ProcessRunner> runner, ShowItemsCall show_items)
    : runner_(std::move(runner)), show_items_(std::move(show_items)) {}

Status DesktopLauncher::run(const std::string& program, const std::vector<std::string>& args) {
  if (!runner_) return fail(kNotAvailableHere);
  auto path = find_program_on_path(program);
  if (!path) return fail(os_error_text(ENOENT));
  auto outcome = runner_->hand_off(*path, args, kHandOffWait);
  if (!outcome) return fail(outcome.error());
  if (outcome->timed_out) return {};
  if (outcome->exit_code != 0) return fail(kLaunchFailed);
  return {};
}

Status DesktopLauncher::open_url(const std::string& url) {
  if (url.empty() || looks_like_option(url)) return fail(kLaunchFailed);
  return run("xdg-open", {url});
}

Status DesktopLauncher::compose_mail(const MailDraft& draft) {
  if (draft.to.empty() || looks_like_option(draft.to)) return fail(kLaunchFailed);
  std::vector<std::string> args = {"--subject", draft.subject, "--body", draft.body};
  if (!draft.attachment.empty()) {
    if (draft.attachment[0] != '/') return fail(kLaunchFailed);
    args.insert(args.end(), {"--attach", draft.attachment});
  }
  args.push_back(draft.to);
  return run("xdg-email", args);
}

Status DesktopLauncher::reveal(const std::string& path) {
  // A relative path could begin with "-"; callers make it absolute first.
  if (path.empty() || path[0] != '/') return fail(kLaunchFailed);
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  std::string file_uri = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  if (show_items_ && !file_uri.empty() && show_items_(file_uri)) return {};
  return run("xdg-open", {path_parent(path)});
}

}  // namespace pt
