#pragma once
// The script message handler "pellacor": the page's calls arrive here. App commands go
// to the dispatcher; "plugin:*" names are the window's own facilities (version,
// dialogs, opening an outside address) and never reach it.
#include "shell/window/window_shell.hpp"

namespace pt {

// Registers the handler and the start-up marker script on the view's content manager.
void install_bridge(WindowShell& shell, WebKitUserContentManager* manager);

// Hands an http, https, mailto or tel address to the desktop's default handler.
Status open_outside(const std::string& url);

}  // namespace pt
