// Stand-in until the AI analysis is built: it takes the batches so the channel behaves
// as it will (in order, ending when the scan finishes) and answers nothing.
#include "commands/ai/scan_ai_worker.hpp"

namespace pt {

void run_scan_ai_worker(AppContext, std::string, AiProviderConfig, Prefs, AiBatchReceiver batches) {
  while (batches.receive()) {
  }
}

}  // namespace pt
