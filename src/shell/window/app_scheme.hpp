#pragma once
// The pellacor:// scheme: serves the embedded web page to the window, by exact lookup
// in the embedded file table (never from the disk), as a secure origin.
#include <webkit2/webkit2.h>

namespace pt {

void register_app_scheme(WebKitWebContext* context);

}  // namespace pt
