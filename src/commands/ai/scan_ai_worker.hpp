#pragma once
// The background AI analysis of a running scan: takes the scan's categories from the
// channel one at a time, in sending order, until the scan drops its end.
#include <string>

#include "lib/ai_provider_config.hpp"
#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "scanner/ai_batch_sender.hpp"

namespace pt {

void run_scan_ai_worker(AppContext ctx, std::string scan_id, AiProviderConfig provider, Prefs prefs,
                        AiBatchReceiver batches);

}  // namespace pt
