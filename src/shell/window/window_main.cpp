// pellacor-tarnel: the desktop program. One GTK window with the web page in a WebKit
// view, the application menu above it, and the command bridge between them. It takes
// no command-line options.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>

#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"
#include "shell/window/app_scheme.hpp"
#include "shell/window/bridge.hpp"
#include "shell/window/menu_bar.hpp"
#include "shell/window/navigation_policy.hpp"
#include "shell/window/page_channel.hpp"
#include "shell/window/window_shell.hpp"

namespace pt {

void quit_window_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

namespace {

// Start-up failures end the program with status 101 and one line on standard error.
[[noreturn]] void fatal_startup(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  _exit(101);
}

struct ContextJob {
  std::shared_ptr<PageChannel> channel;
  std::optional<AppContext> context;
  std::string failure;
};

void* create_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context.emplace(make_app_context(SystemRoots(), job->channel));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// The application context is built on its own thread with an 8 MiB stack, then joined.
AppContext create_context_on_big_stack(std::shared_ptr<PageChannel> channel) {
  ContextJob job{std::move(channel), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, 8u << 20) != 0 ||
      pthread_create(&thread, &attr, create_context, &job) != 0)
    fatal_startup("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.context)
    fatal_startup("creating the generated application context panicked: " + job.failure);
  return std::move(*job.context);
}

// WebKit's own data (local storage, caches) lives in the XDG folders, so starting the
// program creates nothing in the application data folder.
WebKitWebContext* create_web_context() {
  gchar* data = g_build_filename(g_get_user_data_dir(), "pellacor-tarnel", "webview", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "pellacor-tarnel", "webview", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

void harden(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* shell = static_cast<WindowShell*>(data);
  shell->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  shell->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  quit_window_loop();
  return TRUE;
}

gboolean on_stop_signal(gpointer) {
  quit_window_loop();
  return G_SOURCE_CONTINUE;
}

void build_window(WindowShell& shell) {
  WebKitWebContext* web_context = create_web_context();
  if (!web_context) fatal_startup("error while running application: cannot create the web context");
  register_app_scheme(web_context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, nullptr));
  if (!view) fatal_startup("error while running application: cannot create the web view");
  shell.view = WEBKIT_WEB_VIEW(view);
  harden(shell.view);
  install_bridge(shell, content);
  install_navigation_policy(shell.view);
  shell.channel->attach(shell.view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell.window = GTK_WINDOW(window);
  gtk_window_set_title(shell.window, kProductName);
  gtk_window_set_default_size(shell.window, 1220, 820);
  GdkGeometry hints{};
  hints.min_width = 1024;
  hints.min_height = 720;
  gtk_window_set_geometry_hints(shell.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(shell.window, GTK_WIN_POS_CENTER);
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(shell.window, accelerators);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), build_menu_bar(shell, accelerators), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &shell);

  webkit_web_view_load_uri(shell.view, "pellacor://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
}

}  // namespace
}  // namespace pt

int main() {
  using namespace pt;
  // The shell first: without a display there is nothing to start, and nothing has been
  // read or written yet. Only real displays: probing the broadway backend would create
  // a runtime folder in the home folder.
  gdk_set_allowed_backends("wayland,x11");
  if (!gtk_init_check(nullptr, nullptr))
    fatal_startup(
        "error while running application: cannot open a display (set DISPLAY or "
        "WAYLAND_DISPLAY)");

  static WindowShell shell;
  shell.channel = std::make_shared<PageChannel>();
  static AppContext context = create_context_on_big_stack(shell.channel);
  static Dispatcher dispatcher(context);
  shell.context = &context;
  shell.dispatcher = &dispatcher;
  build_window(shell);

  g_unix_signal_add(SIGTERM, on_stop_signal, nullptr);
  g_unix_signal_add(SIGINT, on_stop_signal, nullptr);
  gtk_main();

  // Running jobs are not awaited: they end with the process. No destructor runs, so a
  // pool thread still at work cannot hold the exit up.
  std::fflush(nullptr);
  _exit(0);
}
