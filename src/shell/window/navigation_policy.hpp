#pragma once
// The window never leaves the app's own pages: every other navigation is refused, and
// http, https, mailto and tel addresses go to the desktop's default handler instead.
// Requests for device permissions (camera, location, notifications...) are refused.
#include <webkit2/webkit2.h>

namespace pt {

void install_navigation_policy(WebKitWebView* view);

}  // namespace pt
