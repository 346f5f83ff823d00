#pragma once
// The GTK menu bar built from the application menu table: the program's own items call
// handle_menu_event, native roles act on the window and the page's editing.
#include "shell/window/window_shell.hpp"

namespace pt {

GtkWidget* build_menu_bar(WindowShell& shell, GtkAccelGroup* accelerators);

}  // namespace pt
