#pragma once
#include <signal.h>

#include "shell/serve/serve_options.hpp"

namespace pt {

// Serves until one of `stop_signals` arrives; answers the exit status.
int run_serve(const ServeOptions& options, const sigset_t& stop_signals);

}  // namespace pt
