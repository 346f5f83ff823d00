#pragma once
// The scan's sending end of the channel to the AI worker: every finished, non-empty
// category is copied over an unbounded queue, so a slow provider never slows the scan.
// Dropping the sender closes the channel; the worker then sees the end of the batches.
#include <string>
#include <utility>

#include "scanner/scan_result.hpp"
#include "util/unbounded_channel.hpp"

namespace pt {

struct AiBatchSender {
  ChannelSender<Category> sender;
  std::string scan_id;
};

using AiBatchReceiver = ChannelReceiver<Category>;

std::pair<AiBatchSender, AiBatchReceiver> make_ai_batch_channel(std::string scan_id);

// Sends a copy without waiting and logs "AI batch queued" (debug); a category is
// dropped silently when the worker has gone. Never fails.
void queue_ai_batch(AiBatchSender& sender, const Category& category) noexcept;

}  // namespace pt
