// pellacor-bare-walk: the yardstick for the scan's own walk. Lists every folder of the
// given tree and reads each entry's facts (fstatat, links not followed) on N threads
// sharing one stack of folders, and nothing else: no paths kept, no ordering.
//
//   pellacor-bare-walk DIR [THREADS]     prints "<entries> entries, <bytes> bytes, <ms> ms"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Walks a tree with a pool of threads that take folders off a shared stack, list each one and push
// the subfolders they find back on it. The mutex guards the stack and the count of folders being
// listed, which together tell when the tree is finished. Entry and byte counts are gathered in
// locals of each worker and added to the atomics once, as the worker ends.
class BareWalk {
 public:
  explicit BareWalk(std::string root) { stack_.push_back(std::move(root)); }

  void run(unsigned threads) {
    std::vector<std::jthread> workers;
    // The jthread destructors join the workers, so entries() and bytes() are final once run()
    // returns.
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });
  }

  std::uint64_t entries() const { return entries_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  void work() {
    std::uint64_t entries = 0, bytes = 0;
    for (;;) {
      std::string dir;
      {
        std::unique_lock lock(mutex_);
        // An empty stack alone is not the end, since a folder still being listed may add more; the
        // walk is over when busy_ is zero as well.
        cv_.wait(lock, [&] { return !stack_.empty() || busy_ == 0; });
        if (stack_.empty()) break;
        dir = std::move(stack_.back());
        stack_.pop_back();
        ++busy_;
      }
      std::vector<std::string> found;
      list(dir, found, entries, bytes);
      {
        std::lock_guard lock(mutex_);
        // Subfolders go in under the same lock that lowers busy_; otherwise a waiting worker could
        // see an empty stack with nobody busy and quit early.
        for (auto& f : found) stack_.push_back(std::move(f));
        --busy_;
      }
      cv_.notify_all();
    }
    entries_ += entries;
    bytes_ += bytes;
    cv_.notify_all();
  }

  static void list(const std::string& dir, std::vector<std::string>& found, std::uint64_t& entries,
                   std::uint64_t& bytes) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      // Skips "." and ".." but keeps names like ".a" or "..b".
      if (n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]))) continue;
      struct stat st {};
      if (::fstatat(::dirfd(d), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      ++entries;
      if (S_ISDIR(st.st_mode)) {
        found.push_back(dir + "/" + n);
      } else if (S_ISREG(st.st_mode)) {
        // Links and devices count as entries but add no bytes.
        bytes += static_cast<std::uint64_t>(st.st_size);
      }
    }
    ::closedir(d);
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> stack_;
  unsigned busy_ = 0;
  std::atomic<std::uint64_t> entries_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pellacor-bare-walk DIR [THREADS]\n");
    return 2;
  }
  // Text that is not a number gives 0, which run() receives as 1.
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 16;
  auto started = std::chrono::steady_clock::now();
  BareWalk walk(argv[1]);
  walk.run(threads ? threads : 1);
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  started)
                .count();
  std::printf("%llu entries, %llu bytes, %.1f ms\n",
              static_cast<unsigned long long>(walk.entries()),
              static_cast<unsigned long long>(walk.bytes()), static_cast<double>(us) / 1000.0);
  return 0;
}
