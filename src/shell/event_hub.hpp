#pragma once
// Fans events out to every connected page, in emission order. Each subscriber has
// its own queue, so a slow reader never blocks the emitter.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/events.hpp"

namespace pt {

struct QueuedEvent {
  std::string name;
  std::string payload_json;
};

// One event in text/event-stream form: "event: {name}\ndata: {payload}\n\n".
std::string sse_event_text(const QueuedEvent& event);

// The first event of every event stream, "stream-open" with an empty object, sent once
// the stream's subscription is registered: a page waits for it before it starts a job.
QueuedEvent stream_open_event();

class EventHub : public EventSink {
 public:
  class Subscription {
   public:
    // Waits up to `timeout` for the next event.
    std::optional<QueuedEvent> next(std::chrono::milliseconds timeout);
    void close();

   private:
    friend class EventHub;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<QueuedEvent> queue_;
    bool closed_ = false;
  };

  void deliver(const std::string& name, const std::string& payload_json) noexcept override;
  std::shared_ptr<Subscription> subscribe();
  void unsubscribe(const std::shared_ptr<Subscription>& sub);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Subscription>> subs_;
};

}  // namespace pt
