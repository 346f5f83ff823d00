#pragma once
// The one-click plan's folder sizes, measured while the sources go on: each request is
// taken at once by one of a few worker threads (each du its own process), a folder
// asked for twice is given to du once, and the sources' items wait in the draft for
// their sizes. The plan is the one the sources give measuring one folder after another.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pt {

class ProcessRunner;

// Folders measured at once: one per CPU the process may use, at most 16, and at least
// 8, as a du that reads a cold disk mostly waits.
std::size_t plan_measure_concurrency();

class PlanFolderSizes {
 public:
  // No runner: every size is a walk (path_size with the request's cap).
  PlanFolderSizes(std::shared_ptr<ProcessRunner> runner, std::string du_program,
                  std::size_t threads = plan_measure_concurrency());
  // Waits for the measures under way; those not yet started are dropped.
  ~PlanFolderSizes();
  PlanFolderSizes(const PlanFolderSizes&) = delete;
  PlanFolderSizes& operator=(const PlanFolderSizes&) = delete;

  // Starts measuring `path` as measure_path_size would with `cap`; returns the
  // request's ticket (0, 1, 2, ... in request order). Called by the owner's thread only,
  // as sizes() is.
  std::size_t request(const std::string& path, std::uint64_t cap);
  // Every request's size, by ticket, once all are measured.
  std::vector<std::uint64_t> sizes();

 private:
  struct Folder {
    std::string path;
    std::vector<std::uint64_t> caps;  // the distinct caps asked for so far
    std::optional<std::uint64_t> du;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> walked;  // cap, size
  };

  void work();
  void measure(Folder& folder, std::unique_lock<std::mutex>& lock);
  // du's size, or the walk's with this cap; none when neither was taken.
  std::optional<std::uint64_t> known_size(const Folder& folder, std::uint64_t cap) const;

  std::shared_ptr<ProcessRunner> runner_;
  std::string du_program_;
  std::size_t max_threads_;

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<Folder> folders_;  // a deque: workers keep references while it grows
  std::unordered_map<std::string, std::size_t> folder_of_path_;
  std::deque<std::size_t> queue_;                               // folders not yet started
  std::vector<std::pair<std::size_t, std::uint64_t>> tickets_;  // folder, cap
  std::size_t unfinished_ = 0;
  std::size_t idle_ = 0;
  std::size_t started_ = 0;  // workers started or being started
  bool closing_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest is destroyed
};

}  // namespace pt
