/*
 * Pairs an unbounded category queue with the scan id that its log lines carry.
 */
#include "scanner/ai_batch_sender.hpp"

#include "lib/log_files.hpp"

namespace pt {

std::pair<AiBatchSender, AiBatchReceiver> make_ai_batch_channel(std::string scan_id) {
  auto [tx, rx] = make_unbounded_channel<Category>();
  return {AiBatchSender{std::move(tx), std::move(scan_id)}, std::move(rx)};
}

void queue_ai_batch(AiBatchSender& sender, const Category& category) noexcept {
  try {
    // A refused send returns before the log entry is built, so a logged batch is one that the
    // channel accepted.
    if (!sender.sender.send(category)) return;
    Json context = Json::object();
    context["scanId"] = sender.scan_id;
    context["category"] = category.id;
    context["itemCount"] = category.items.size();
    log_backend("debug", "ai.analysis.batch", "AI batch queued", context);
  } catch (...) {
    // An allocation failure while copying loses one batch, never the scan.
  }
}

}  // namespace pt
