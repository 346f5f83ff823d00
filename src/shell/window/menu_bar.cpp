/*
 * Walks the application menu table once and creates a GTK item for each row, tying every entry
 * that is not a separator to a small heap record of shell and row. When the user picks an entry,
 * the row decides the path: an id goes to handle_menu_event, otherwise the role runs against the
 * window, the page or the main loop. The two toggling roles read flags in the shared shell, which
 * the window-state callback keeps current.
 */
#include "shell/window/menu_bar.hpp"

#include "lib/app_menu.hpp"

namespace pt {
namespace {

// Both pointers are borrowed. The record itself belongs to the signal connection, whose destroy
// notifier deletes it together with the entry.
struct ItemBinding {
  WindowShell* shell;
  const MenuItem* item;
};

// The program has one window, "main": show it, un-minimise it, give it the focus.
void bring_all_to_front(WindowShell& shell) {
  gtk_widget_show(GTK_WIDGET(shell.window));
  gtk_window_deiconify(shell.window);
  gtk_window_present(shell.window);
}

void run_role(WindowShell& shell, MenuRole role) {
  auto edit = [&](const char* command) {
    webkit_web_view_execute_editing_command(shell.view, command);
  };
  switch (role) {
    case MenuRole::Hide:
    case MenuRole::Minimize:
      // No dock here to bring a hidden window back: hiding means iconifying.
      gtk_window_iconify(shell.window);
      break;
    // These roles have no effect in this window; they are listed so that the switch covers them.
    case MenuRole::HideOthers:
    case MenuRole::ShowAll:
    case MenuRole::None:
      break;
    // With a single window, closing it and quitting are the same act.
    case MenuRole::Quit:
    case MenuRole::CloseWindow:
      quit_window_loop();
      break;
    case MenuRole::Undo:
      edit(WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case MenuRole::Redo:
      edit(WEBKIT_EDITING_COMMAND_REDO);
      break;
    case MenuRole::Cut:
      edit(WEBKIT_EDITING_COMMAND_CUT);
      break;
    case MenuRole::Copy:
      edit(WEBKIT_EDITING_COMMAND_COPY);
      break;
    case MenuRole::Paste:
      edit(WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case MenuRole::SelectAll:
      edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case MenuRole::ToggleFullScreen:
      // The flag follows window-state events rather than the last request, so the toggle stays
      // right when the window manager changed the state itself.
      if (shell.fullscreen) {
        gtk_window_unfullscreen(shell.window);
      } else {
        gtk_window_fullscreen(shell.window);
      }
      break;
    case MenuRole::Zoom:
      if (shell.maximized) {
        gtk_window_unmaximize(shell.window);
      } else {
        gtk_window_maximize(shell.window);
      }
      break;
  }
}

// The id wins over the role: a row that carries both never reaches run_role.
void on_activate(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<ItemBinding*>(data);
  WindowShell& shell = *binding->shell;
  if (!binding->item->id.empty()) {
    handle_menu_event(*shell.context, binding->item->id, [&shell] { bring_all_to_front(shell); });
  } else {
    run_role(shell, binding->item->role);
  }
}

}  // namespace

GtkWidget* build_menu_bar(WindowShell& shell, GtkAccelGroup* accelerators) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Menu& menu : build_app_menu()) {
    GtkWidget* top = gtk_menu_item_new_with_label(menu.caption.c_str());
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
    for (const MenuItem& item : menu.items) {
      if (item.is_separator()) {
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* entry = gtk_menu_item_new_with_label(item.caption.c_str());
      if (!item.accelerator.empty()) {
        guint key = 0;
        GdkModifierType mods{};
        // A string GTK cannot parse leaves key at 0, and the entry then works without a shortcut.
        // "<Control>q" gives the key q with the control mask.
        gtk_accelerator_parse(item.accelerator.c_str(), &key, &mods);
        if (key != 0)
          gtk_widget_add_accelerator(entry, "activate", accelerators, key, mods, GTK_ACCEL_VISIBLE);
      }
      // The table is static and the shell lives until the program ends.
      g_signal_connect_data(
          entry, "activate", G_CALLBACK(on_activate), new ItemBinding{&shell, &item},
          [](gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); },
          GConnectFlags(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), entry);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace pt
