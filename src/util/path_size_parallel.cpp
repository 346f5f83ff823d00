#include "util/path_size_parallel.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "util/app_paths.hpp"
#include "util/fs/fs_calls.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

// Folders waiting to be listed, shared by the threads; each folder is an open handle,
// so the walk follows exactly the folders path_size would (no link ever followed).
class SizeWalk {
 public:
  SizeWalk(int root_fd, std::uint64_t budget) : budget_(budget) { pending_.push_back(root_fd); }
  ~SizeWalk() {
    for (int fd : pending_) ::close(fd);
  }

  void run(unsigned threads) {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back([this] { work(); });
    work();
  }

  bool over_budget() const { return over_.load(); }
  std::uint64_t sum() const { return sum_; }

 private:
  void work() {
    std::uint64_t sum = 0;
    for (;;) {
      int fd = -1;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !pending_.empty() || busy_ == 0 || over_.load(); });
        if (pending_.empty() || over_.load()) break;
        fd = pending_.back();
        pending_.pop_back();
        ++busy_;
      }
      std::vector<int> found;
      list(fd, found, sum);
      {
        std::lock_guard lock(mutex_);
        for (int f : found) pending_.push_back(f);
        --busy_;
      }
      ready_.notify_all();
    }
    std::lock_guard lock(mutex_);
    sum_ = saturating_add(sum_, sum);
    ready_.notify_all();
  }

  // One batched read of the folder; a folder the listing names as one is opened
  // without asking for its facts first.
  void list(int fd, std::vector<int>& found, std::uint64_t& sum) {
    std::uint64_t seen = 0;
    {
      os_fs::DirReader reader(fd);
      FsDirEntry e;
      while (reader.next(e)) {
        const char* n = e.name.data();  // the listing's own text, ended by a NUL
        ++seen;
        bool dir = e.type == DT_DIR;
        if (!dir) {
          struct stat st {};
          if (e.type != DT_UNKNOWN && e.type != DT_REG) continue;
          if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
          if (S_ISREG(st.st_mode)) {
            sum = saturating_add(sum, static_cast<std::uint64_t>(st.st_size));
            continue;
          }
          dir = S_ISDIR(st.st_mode);
        }
        if (!dir) continue;
        int child = ::openat(fd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) found.push_back(child);
      }
    }
    ::close(fd);
    if (entries_.fetch_add(seen) + seen > budget_) over_ = true;
  }

  const std::uint64_t budget_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<int> pending_;
  unsigned busy_ = 0;
  std::atomic<std::uint64_t> entries_{0};
  std::atomic<bool> over_{false};
  std::uint64_t sum_ = 0;
};

}  // namespace

std::uint64_t path_size_parallel(const std::string& path, std::uint64_t cap, unsigned threads) {
  if (threads <= 1 || path.find('\0') != std::string::npos) return path_size(path, cap);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || cap == 0)
    return path_size(path, cap);
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  SizeWalk walk(fd, cap - 1);  // the root itself takes one unit, as in path_size
  walk.run(threads);
  if (walk.over_budget()) return path_size(path, cap);
  return walk.sum();
}

}  // namespace pt
