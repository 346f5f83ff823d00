#include "shell/event_hub.hpp"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace pt {
namespace {

using namespace std::chrono_literals;

std::vector<QueuedEvent> drain(EventHub::Subscription& sub, std::size_t n) {
  std::vector<QueuedEvent> out;
  while (out.size() < n) {
    auto e = sub.next(10s);
    if (!e) break;
    out.push_back(std::move(*e));
  }
  return out;
}

// Emitters on several threads: every subscriber sees every event, all in one order,
// and each emitter's own events in the order it sent them.
TEST(EventHub, EverySubscriberSeesOneOrderOfConcurrentEvents) {
  EventHub hub;
  auto first = hub.subscribe();
  auto second = hub.subscribe();
  std::vector<std::thread> emitters;
  for (int t = 0; t < 4; ++t)
    emitters.emplace_back([&hub, t] {
      for (int i = 0; i < 250; ++i) hub.deliver("e" + std::to_string(t), std::to_string(i));
    });
  // A page that comes and goes meanwhile disturbs nobody.
  std::thread churn([&hub] {
    for (int i = 0; i < 50; ++i) hub.unsubscribe(hub.subscribe());
  });
  for (auto& e : emitters) e.join();
  churn.join();

  auto a = drain(*first, 1000);
  auto b = drain(*second, 1000);
  ASSERT_EQ(a.size(), 1000u);
  ASSERT_EQ(b.size(), 1000u);
  std::map<std::string, int> next;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].payload_json, b[i].payload_json);
    EXPECT_EQ(a[i].payload_json, std::to_string(next[a[i].name]++)) << a[i].name;
  }
}

TEST(EventHub, AClosedSubscriptionStopsWaitingAndGetsNothingMore) {
  EventHub hub;
  auto sub = hub.subscribe();
  hub.deliver("before", "1");
  std::optional<QueuedEvent> after_close = QueuedEvent{};
  std::thread reader([&] {
    (void)sub->next(10s);  // "before"
    after_close = sub->next(60s);
  });
  hub.unsubscribe(sub);
  reader.join();  // a reader still waiting returns at once
  hub.deliver("after", "2");
  EXPECT_FALSE(after_close.has_value());
  EXPECT_FALSE(sub->next(0ms).has_value());
}

TEST(SseEventText, OneEventPerBlock) {
  EXPECT_EQ(sse_event_text({"scan-progress", R"({"progress":0.5})"}),
            "event: scan-progress\ndata: {\"progress\":0.5}\n\n");
}

}  // namespace
}  // namespace pt
