#pragma once
// Starting a thread, as a value the places that start threads are given: tests pass
// one that fails after a few threads, as pthread_create does on a busy system (a
// std::system_error with EAGAIN).
#include <functional>
#include <thread>

namespace pt {

using ThreadStart = std::function<std::jthread(std::function<void()> body)>;

inline std::jthread start_thread(std::function<void()> body) {
  return std::jthread(std::move(body));
}

}  // namespace pt
