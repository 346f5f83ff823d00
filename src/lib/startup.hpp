#pragma once
#include <memory>

#include "lib/app_context.hpp"

namespace pt {

// Fresh state with the preferences cache holding the built-in defaults.
std::shared_ptr<AppState> make_app_state();

// The context both programs run on: fresh state (preferences start as the built-in
// defaults; nothing is read from disk), the blocking pool and the platform services.
AppContext make_app_context(SystemRoots roots, std::shared_ptr<EventSink> events);

}  // namespace pt
