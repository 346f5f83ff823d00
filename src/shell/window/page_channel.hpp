#pragma once
// Everything the native side sends to the page (answers and events) goes through one
// first-in-first-out queue, filled from any thread and drained on the GTK main loop:
// GTK and WebKit are only ever called there.
#include <webkit2/webkit2.h>

#include <deque>
#include <mutex>
#include <string>

#include "lib/events.hpp"
#include "util/json.hpp"

namespace pt {

class PageChannel : public EventSink {
 public:
  // Main thread, once the view exists.
  void attach(WebKitWebView* view);
  void deliver(const std::string& name, const std::string& payload_json) noexcept override;
  void answer(const Json& id, const Result<Json>& outcome) noexcept;

 private:
  void post(std::string envelope) noexcept;
  static gboolean drain(gpointer self);

  std::mutex mutex_;
  std::deque<std::string> queue_;
  bool scheduled_ = false;
  WebKitWebView* view_ = nullptr;  // touched on the main thread only
};

}  // namespace pt
