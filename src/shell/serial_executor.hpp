#pragma once
// Runs tasks one at a time, in arrival order, on one thread: the browser server's
// stand-in for the window's main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pt {

class SerialExecutor {
 public:
  SerialExecutor();
  ~SerialExecutor();
  void post(std::function<void()> task);

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pt
