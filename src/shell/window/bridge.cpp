/*
 * Connects the page's script messages to native code and sends the outcomes back. A message passes
 * the origin check, is parsed, and then goes either to the window's own plugin commands or to the
 * dispatcher. Both routes answer through the shell's channel with the id the page sent, which is
 * how a late answer finds its call. Messages that fail the early checks are dropped without an
 * answer.
 */
#include "shell/window/bridge.hpp"

#include "lib/arg_reader.hpp"
#include "shell/page_script.hpp"
#include "shell/window/native_dialogs.hpp"
#include "util/record_reader.hpp"

namespace pt {
namespace {

// Lets the page know which transport it has, before any of its own scripts run.
constexpr const char* kMarkerScript = "window.__PELLACOR_WINDOW__ = true;";

Result<std::optional<std::string>> optional_text(ArgReader& args, const char* key) {
  return args.optional_text(key);
}

// An absent flag counts as false, but one that read_bool refuses is an error and not a silent
// false.
Result<bool> optional_flag(ArgReader& args, const char* key) {
  auto v = args.optional<bool>(key, read_bool);
  if (!v) return fail(v.error());
  return v->value_or(false);
}

// Every path either answers at once or passes `answer` to a dialog, which may call it later. A new
// command must do the same, or the page's call stays pending.
void run_plugin(WindowShell& shell, const BridgeMessage& message) {
  auto channel = shell.channel;
  Json id = message.id;
  // Captures the channel and id by value, because `message` belongs to the caller and may be gone
  // when a dialog finishes.
  DialogDone answer = [channel, id](Result<Json> outcome) { channel->answer(id, outcome); };
  ArgReader args(message.cmd, message.args);
  const std::string& cmd = message.cmd;

  if (cmd == "plugin:version") return answer(Json(kAppVersion));
  if (cmd == "plugin:dialog_save") {
    auto default_path = optional_text(args, "defaultPath");
    if (!default_path) return answer(fail(default_path.error()));
    auto title = optional_text(args, "title");
    if (!title) return answer(fail(title.error()));
    return show_save_dialog(shell.window, *title, *default_path, answer);
  }
  if (cmd == "plugin:dialog_open") {
    auto directory = optional_flag(args, "directory");
    if (!directory) return answer(fail(directory.error()));
    auto multiple = optional_flag(args, "multiple");
    if (!multiple) return answer(fail(multiple.error()));
    auto title = optional_text(args, "title");
    if (!title) return answer(fail(title.error()));
    return show_open_dialog(shell.window, *title, *directory, *multiple, answer);
  }
  // Both dialogs take the same arguments and require a message; they differ only in the function
  // shown.
  if (cmd == "plugin:dialog_confirm" || cmd == "plugin:dialog_alert") {
    auto text = args.required_text("message");
    if (!text) return answer(fail(text.error()));
    auto title = optional_text(args, "title");
    if (!title) return answer(fail(title.error()));
    if (cmd == "plugin:dialog_confirm")
      return show_confirm_dialog(shell.window, *title, *text, answer);
    return show_alert_dialog(shell.window, *title, *text, answer);
  }
  if (cmd == "plugin:open_url") {
    auto url = args.required_text("url");
    if (!url) return answer(fail(url.error()));
    auto opened = open_outside(*url);
    if (!opened) return answer(fail(opened.error()));
    // Success has no value to report, so the page receives null.
    return answer(Json(nullptr));
  }
  // Reached by names that carry the plugin prefix but match no command above; they are answered,
  // not passed to the dispatcher.
  answer(fail("Command " + cmd + " not found"));
}

// A C callback from the signal: `data` is the WindowShell given to install_bridge.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& shell = *static_cast<WindowShell*>(data);
  try {
    // Only the app's own page may call: never a page reached some other way.
    const char* uri = webkit_web_view_get_uri(shell.view);
    // The view has no address before its first load, so a null one is refused too.
    if (!uri || !is_app_uri(uri)) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    // JSC returns a newly allocated string, which is copied and then freed with g_free.
    gchar* text = jsc_value_to_string(value);
    std::string message_text = text ? text : "";
    g_free(text);
    auto message = parse_bridge_message(message_text);
    if (!message) return;
    // rfind with position 0 tests the prefix only: "plugin:version" matches, "my-plugin:x" does
    // not.
    if (message->cmd.rfind("plugin:", 0) == 0) return run_plugin(shell, *message);
    auto channel = shell.channel;
    // Copied before the call, so the callback needs nothing from `message` after this function
    // returns.
    Json id = message->id;
    shell.dispatcher->invoke_json(
        message->cmd, std::move(message->args),
        [channel, id](Result<Json> outcome) { channel->answer(id, outcome); });
  } catch (const std::exception& e) {
    // Nothing may escape into GTK; the dispatcher already answers a body's exception.
    g_warning("bridge message failed: %s", e.what());
  } catch (...) {
    g_warning("bridge message failed");
  }
}

}  // namespace

// The address check comes first, so a refused scheme never reaches the desktop's launcher.
Status open_outside(const std::string& url) {
  if (!is_external_url_allowed(url))
    return fail("refused to open " + url + ": only http, https, mailto and tel addresses open");
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open " + url;
    if (error) g_error_free(error);
    return fail(text);
  }
  return {};
}

// `shell` is stored as a bare pointer in the signal connection, so it must outlive the manager's
// use of it.
void install_bridge(WindowShell& shell, WebKitUserContentManager* manager) {
  WebKitUserScript* marker =
      webkit_user_script_new(kMarkerScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, marker);
  // The manager holds its own reference to the script once it is added.
  webkit_user_script_unref(marker);
  // Connected before the handler is registered, so no message can arrive unheard. The signal
  // detail after "::" must equal the registered name.
  g_signal_connect(manager, "script-message-received::pellacor", G_CALLBACK(on_script_message),
                   &shell);
  webkit_user_content_manager_register_script_message_handler(manager, "pellacor");
}

}  // namespace pt
