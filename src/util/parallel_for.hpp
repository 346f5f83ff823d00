#pragma once
// Runs fn(0) .. fn(n - 1) on up to `threads` threads (the caller's among them) and
// returns once every call has. The calls take indexes in increasing order; each must
// only touch what belongs to its own index.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace pt {

template <class Fn>
void parallel_for(std::size_t n, std::size_t threads, Fn&& fn) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) fn(i);
  };
  std::vector<std::jthread> helpers;
  std::size_t count = std::min(std::max<std::size_t>(threads, 1), n);
  for (std::size_t t = 1; t < count; ++t) helpers.emplace_back(work);
  work();
}

}  // namespace pt
