/*
 * Exercises the channel that carries scan categories from a scan to a worker thread. A batch
 * queued on the sender is received in order, and closing either end is how the other side learns
 * to stop.
 */
#include "scanner/ai_batch_sender.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/temp_home.hpp"

namespace pt {
namespace {

Category named(const std::string& id) {
  Category c;
  c.id = id;
  c.count = 1;
  return c;
}

TEST(AiBatchChannel, DeliversInOrderAndEndsWhenTheSenderIsDropped) {
  test::TempHome home;  // the debug log line goes to the fixture's data folder
  auto [tx, rx] = make_ai_batch_channel("scan-1");
  std::vector<std::string> seen;
  std::thread worker([&, rx = std::move(rx)]() mutable {
    while (auto c = rx.receive()) seen.push_back(c->id);
  });
  queue_ai_batch(tx, named("system-cache"));
  queue_ai_batch(tx, named("large-files"));
  { AiBatchSender gone = std::move(tx); }  // closing the channel ends the worker's loop
  worker.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"system-cache", "large-files"}));
}

TEST(AiBatchChannel, SendingAfterTheWorkerLeftIsDroppedSilently) {
  test::TempHome home;
  auto [tx, rx] = make_ai_batch_channel("scan-1");
  // With the receiver closed, send reports false, while queue_ai_batch swallows that result.
  rx.close();
  EXPECT_FALSE(tx.sender.send(named("mail")));
  queue_ai_batch(tx, named("mail"));  // must not throw or block
}

TEST(AiBatchChannel, ManyBatchesNeverBlockTheSender) {
  auto [tx, rx] = make_unbounded_channel<int>();
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(tx.send(i));
  // Values already queued are still delivered after the close; without it the loop below would
  // wait forever after the last one.
  tx.close();
  int count = 0;
  while (rx.receive()) ++count;
  EXPECT_EQ(count, 100000);
}

}  // namespace
}  // namespace pt
