#include "support/thread_limit.hpp"

#include <cerrno>
#include <system_error>

namespace pt::test {

ThreadStart ThreadLimit::start() const {
  return [counts = counts_](std::function<void()> body) {
    // Claims a place first, so threads started at once never pass the limit together.
    if (counts->started.fetch_add(1) >= counts->allowed) {
      counts->started.fetch_sub(1);
      counts->refused.fetch_add(1);
      throw std::system_error(EAGAIN, std::generic_category(), "thread");
    }
    return start_thread(std::move(body));
  };
}

}  // namespace pt::test
