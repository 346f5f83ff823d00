/*
 * Collects envelopes from any thread in a locked queue and runs them as scripts in the view from
 * an idle callback on the main loop. The callback holds a plain pointer to the channel, so the
 * channel must outlive any drain still scheduled.
 */
#include "shell/window/page_channel.hpp"

#include "shell/page_script.hpp"

namespace pt {

void PageChannel::attach(WebKitWebView* view) {
  view_ = view;
}

void PageChannel::deliver(const std::string& name, const std::string& payload_json) noexcept {
  // Building the envelope can throw, and an exception leaving a noexcept method would end the
  // program; the message is dropped instead.
  try {
    post(event_envelope(name, payload_json));
  } catch (...) {
  }
}

void PageChannel::answer(const Json& id, const Result<Json>& outcome) noexcept {
  try {
    post(answer_envelope(id, outcome));
  } catch (...) {
  }
}

void PageChannel::post(std::string envelope) noexcept {
  try {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(envelope));
    // The drain already scheduled will take this envelope too: three posts before it runs make one
    // batch of three.
    if (scheduled_) return;
    scheduled_ = true;
  } catch (...) {
    return;
  }
  // g_idle_add is safe from any thread and runs on the default (main) context.
  g_idle_add(&PageChannel::drain, this);
}

gboolean PageChannel::drain(gpointer self) {
  auto* channel = static_cast<PageChannel*>(self);
  std::deque<std::string> batch;
  {
    std::lock_guard lock(channel->mutex_);
    // Emptying the queue and clearing the flag under one lock means that a later post schedules a
    // new drain, and no script runs while the lock is held.
    batch.swap(channel->queue_);
    channel->scheduled_ = false;
  }
  for (const auto& envelope : batch) {
    // Envelopes drained before attach are discarded, not kept for later.
    if (!channel->view_) continue;
    std::string script = receive_script(envelope);
    webkit_web_view_evaluate_javascript(channel->view_, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace pt
