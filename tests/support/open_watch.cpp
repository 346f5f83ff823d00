/*
 * Opens queue as inotify events, which `opened` drains.
 */
#include "support/open_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

namespace pt::test {

OpenWatch::OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenWatch::opened() const {
  alignas(inotify_event) char buf[4096];
  // With nothing queued the non-blocking read returns -1, which counts as not opened.
  return fd_ >= 0 && ::read(fd_, buf, sizeof buf) > 0;
}

}  // namespace pt::test
