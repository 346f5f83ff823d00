#pragma once
// A thread start that fails as pthread_create does on a busy system: once `allowed`
// threads have been started, each further start throws std::system_error (EAGAIN)
// until the limit is raised.
#include <atomic>
#include <memory>

#include "util/thread_start.hpp"

namespace pt::test {

class ThreadLimit {
 public:
  explicit ThreadLimit(int allowed) : counts_(std::make_shared<Counts>()) {
    counts_->allowed = allowed;
  }
  // For the code under test; it may outlive this object.
  ThreadStart start() const;
  void allow(int allowed) { counts_->allowed = allowed; }
  int started() const { return counts_->started; }
  int refused() const { return counts_->refused; }

 private:
  struct Counts {
    std::atomic<int> allowed{0};
    std::atomic<int> started{0};
    std::atomic<int> refused{0};
  };
  std::shared_ptr<Counts> counts_;
};

}  // namespace pt::test
