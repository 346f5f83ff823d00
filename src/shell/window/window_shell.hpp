#pragma once
// The running window: what the GTK callbacks share. Lives on the main thread for the
// whole life of the program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "lib/app_context.hpp"
#include "lib/dispatcher.hpp"
#include "shell/window/page_channel.hpp"

namespace pt {

struct WindowShell {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  AppContext* context = nullptr;
  Dispatcher* dispatcher = nullptr;
  std::shared_ptr<PageChannel> channel;
  bool fullscreen = false;
  bool maximized = false;
};

// Ends the GTK loop; the program then exits without waiting for running jobs.
void quit_window_loop();

}  // namespace pt
