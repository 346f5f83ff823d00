#include "shell/event_hub.hpp"

#include <algorithm>

namespace pt {

std::string sse_event_text(const QueuedEvent& event) {
  // Names are checked and payloads are compact JSON, so neither holds a line break.
  return "event: " + event.name + "\ndata: " + event.payload_json + "\n\n";
}

QueuedEvent stream_open_event() {
  return QueuedEvent{"stream-open", "{}"};
}

std::optional<QueuedEvent> EventHub::Subscription::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, timeout, [this] { return closed_ || !queue_.empty(); });
  if (queue_.empty()) return std::nullopt;
  QueuedEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

void EventHub::Subscription::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  ready_.notify_all();
}

void EventHub::deliver(const std::string& name, const std::string& payload_json) noexcept {
  try {
    // Holding the hub lock across the pushes keeps one global order for all subscribers.
    std::lock_guard lock(mutex_);
    for (auto& s : subs_) {
      std::lock_guard sl(s->mutex_);
      s->queue_.push_back(QueuedEvent{name, payload_json});
      s->ready_.notify_all();
    }
  } catch (...) {
  }
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe() {
  auto s = std::make_shared<Subscription>();
  std::lock_guard lock(mutex_);
  subs_.push_back(s);
  return s;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& sub) {
  sub->close();
  std::lock_guard lock(mutex_);
  subs_.erase(std::remove(subs_.begin(), subs_.end(), sub), subs_.end());
}

}  // namespace pt
