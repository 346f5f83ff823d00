#pragma once
// The application menu: six menus with fixed English captions, and the handler that
// turns the program's own items into page events. The window builds its menu bar
// from this table.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_context.hpp"

namespace pt {

// What a native-role item does in the window.
enum class MenuRole {
  None,  // the program's own item (has an id) or a separator
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  ToggleFullScreen,
  Minimize,
  Zoom,
};

struct MenuItem {
  std::string id;           // "menu:..." for the program's own items, else empty
  std::string caption;      // empty for a separator
  std::string accelerator;  // GTK syntax ("<Primary>n"); "Cmd" maps to <Primary>
  MenuRole role = MenuRole::None;
  bool is_separator() const { return caption.empty(); }
};

struct Menu {
  std::string caption;
  std::vector<MenuItem> items;
};

// Application, File, Edit, View, Window, Help.
const std::vector<Menu>& build_app_menu();

// The five page ids emit their event with a null payload; "menu:bring-all-to-front"
// calls `bring_all_to_front`; any other id does nothing.
void handle_menu_event(const AppContext& ctx, std::string_view id,
                       const std::function<void()>& bring_all_to_front);

}  // namespace pt
