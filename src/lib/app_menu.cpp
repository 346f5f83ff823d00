/*
 * Builds the menu table and routes the ids of chosen items. An item with an id has role None and
 * is acted on by handle_menu_event, which either emits the id as an event or calls the window's
 * callback. An item with a native role has an empty id and gets no action here.
 */
#include "lib/app_menu.hpp"

namespace pt {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<Menu>& build_app_menu() {
  // A default item has an empty caption, which is what is_separator() tests.
  static const MenuItem sep{};
  static const std::vector<Menu> menus = {
      {"Pellacor Tarnel",
       {
           {"menu:about", "About Pellacor Tarnel", "", MenuRole::None},
           sep,
           {"menu:settings", "Settings...", "<Primary>comma", MenuRole::None},
           sep,
           {"", "Hide Pellacor Tarnel", "", MenuRole::Hide},
           {"", "Hide Others", "", MenuRole::HideOthers},
           {"", "Show All", "", MenuRole::ShowAll},
           sep,
           {"", "Quit Pellacor Tarnel", "<Primary>q", MenuRole::Quit},
       }},
      {"File",
       {
           {"menu:new-scan", "New Scan", "<Primary>n", MenuRole::None},
           sep,
           {"", "Close Window", "<Primary>w", MenuRole::CloseWindow},
       }},
      {"Edit",
       {
           {"", "Undo", "<Primary>z", MenuRole::Undo},
           {"", "Redo", "<Primary><Shift>z", MenuRole::Redo},
           sep,
           {"", "Cut", "<Primary>x", MenuRole::Cut},
           {"", "Copy", "<Primary>c", MenuRole::Copy},
           {"", "Paste", "<Primary>v", MenuRole::Paste},
           {"", "Select All", "<Primary>a", MenuRole::SelectAll},
       }},
      {"View",
       {
           {"menu:dashboard", "Dashboard", "<Primary>d", MenuRole::None},
           sep,
           {"", "Enter Full Screen", "F11", MenuRole::ToggleFullScreen},
       }},
      {"Window",
       {
           {"", "Minimize", "", MenuRole::Minimize},
           {"", "Zoom", "", MenuRole::Zoom},
           sep,
           {"menu:bring-all-to-front", "Bring All To Front", "", MenuRole::None},
       }},
      {"Help",
       {
           {"menu:feedback", "Feedback", "", MenuRole::None},
       }},
  };
  return menus;
}

void handle_menu_event(const AppContext& ctx, std::string_view id,
                       const std::function<void()>& bring_all_to_front) {
  // These texts must equal the ids in the table above. A new page item needs an entry in both
  // places, or choosing it does nothing.
  static constexpr std::string_view kPageEvents[] = {"menu:about", "menu:settings", "menu:new-scan",
                                                     "menu:dashboard", "menu:feedback"};
  for (auto name : kPageEvents) {
    if (id == name) {
      // The id doubles as the event name, so renaming one changes what the page has to listen for.
      ctx.emit(name, nullptr);
      return;
    }
  }
  // The callback is tested first because calling an empty std::function throws.
  if (id == "menu:bring-all-to-front" && bring_all_to_front) bring_all_to_front();
}

}  // namespace pt
