#pragma once
// Tells whether anything opened a file (a FIFO or device included) while it was watched,
// through inotify: a reader that must check a file's kind before opening it is held to
// that.
#include <string>

namespace pt::test {

class OpenWatch {
 public:
  // Watches `path` (a link is followed to what it names).
  explicit OpenWatch(const std::string& path);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return watch_ >= 0; }
  // Whether the file was opened since the watch began, or since the last call.
  bool opened() const;

 private:
  int fd_ = -1;
  int watch_ = -1;
};

}  // namespace pt::test
