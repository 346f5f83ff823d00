#include "support/fifo_release.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace pt::test {

bool ends_within(std::chrono::milliseconds limit, const std::string& fifo,
                 const std::function<void()>& call) {
  std::promise<void> done;
  auto ended = done.get_future();
  std::thread runner([&] {
    call();
    done.set_value();
  });
  bool in_time = ended.wait_for(limit) == std::future_status::ready;
  for (int attempt = 0; !in_time && attempt < 50; ++attempt) {
    // Both ends at once never blocks; a waiting reader then sees the end of the file,
    // a waiting writer fills the pipe's buffer.
    int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fd >= 0) ::close(fd);
    if (ended.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
  }
  runner.join();
  return in_time;
}

}  // namespace pt::test
