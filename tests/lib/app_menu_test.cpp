/*
 * Checks the menu bar as data and what choosing an entry does. Each menu is flattened to one line
 * of text, so captions, ids, shortcuts, separators and their order are compared at once. Ids are
 * then passed to the handler, which either emits an event or calls the function given to it.
 */
#include "lib/app_menu.hpp"

#include <gtest/gtest.h>

#include "support/test_context.hpp"

namespace pt {
namespace {

// Writes a separator as " |", an id in braces and a shortcut in square brackets, leaving out empty
// ones: "File: New Scan{menu:new-scan}[<Primary>n] | Close Window[<Primary>w]".
std::string outline(const Menu& menu) {
  std::string out = menu.caption + ":";
  for (const auto& item : menu.items) {
    out += item.is_separator() ? " |" : " " + item.caption;
    if (!item.id.empty()) out += "{" + item.id + "}";
    if (!item.accelerator.empty()) out += "[" + item.accelerator + "]";
  }
  return out;
}

TEST(AppMenu, SixMenusInOrder) {
  const auto& menus = build_app_menu();
  ASSERT_EQ(menus.size(), 6u);
  const char* expected[] = {
      "Pellacor Tarnel: About Pellacor Tarnel{menu:about} | Settings...{menu:settings}"
      "[<Primary>comma] | Hide Pellacor Tarnel Hide Others Show All | Quit Pellacor "
      "Tarnel[<Primary>q]",
      "File: New Scan{menu:new-scan}[<Primary>n] | Close Window[<Primary>w]",
      "Edit: Undo[<Primary>z] Redo[<Primary><Shift>z] | Cut[<Primary>x] Copy[<Primary>c] "
      "Paste[<Primary>v] Select All[<Primary>a]",
      "View: Dashboard{menu:dashboard}[<Primary>d] | Enter Full Screen[F11]",
      "Window: Minimize Zoom | Bring All To Front{menu:bring-all-to-front}",
      "Help: Feedback{menu:feedback}",
  };
  for (std::size_t i = 0; i < menus.size(); ++i) EXPECT_EQ(outline(menus[i]), expected[i]);
}

TEST(AppMenu, HandlerEmitsPageEventsOnly) {
  test::TestContext t;
  int brought = 0;
  // Five ids emit an event of their own name, and one calls the function instead. The last three
  // do nothing, which shows that ids are matched whole and by case.
  for (const char* id :
       {"menu:about", "menu:settings", "menu:new-scan", "menu:dashboard", "menu:feedback",
        "menu:bring-all-to-front", "menu:other", "Menu:about", ""})
    handle_menu_event(t.context(), id, [&] { ++brought; });
  auto events = t.events().events();
  // Must stop the test on a wrong count, since the loop below reads five events by index.
  ASSERT_EQ(events.size(), 5u);
  const char* names[] = {"menu:about", "menu:settings", "menu:new-scan", "menu:dashboard",
                         "menu:feedback"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(events[i].name, names[i]);
    EXPECT_EQ(events[i].payload_json, "null");
  }
  EXPECT_EQ(brought, 1);
}

}  // namespace
}  // namespace pt
