#include "clean_plan/plan_folder_sizes.hpp"

#include <algorithm>

#include "lib/measure_path_size.hpp"
#include "util/app_paths.hpp"
#include "util/tree_walk.hpp"

namespace pt {

std::size_t plan_measure_concurrency() {
  return std::max<std::size_t>(default_walk_threads(), 8);
}

PlanFolderSizes::PlanFolderSizes(std::shared_ptr<ProcessRunner> runner, std::string du_program,
                                 std::size_t threads)
    : runner_(std::move(runner)),
      du_program_(std::move(du_program)),
      max_threads_(std::max<std::size_t>(threads, 1)) {}

PlanFolderSizes::~PlanFolderSizes() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  workers_.clear();
}

std::size_t PlanFolderSizes::request(const std::string& path, std::uint64_t cap) {
  std::unique_lock lock(mutex_);
  auto [it, added] = folder_of_path_.try_emplace(path, folders_.size());
  if (added) {
    folders_.push_back(Folder{path, {}, std::nullopt, {}});
    queue_.push_back(it->second);
    ++unfinished_;
  }
  Folder& folder = folders_[it->second];
  if (std::find(folder.caps.begin(), folder.caps.end(), cap) == folder.caps.end())
    folder.caps.push_back(cap);
  tickets_.emplace_back(it->second, cap);
  std::size_t ticket = tickets_.size() - 1;
  // A thread is started only when more folders wait than idle threads can take, so a
  // plan measuring little starts few.
  const bool start = added && queue_.size() > idle_ && started_ < max_threads_;
  if (start) ++started_;
  lock.unlock();
  if (start) {
    // Started without the lock, so the running workers go on meanwhile; workers_ is
    // touched by the owner's thread only.
    try {
      workers_.emplace_back([this] { work(); });
    } catch (...) {
      std::lock_guard undo(mutex_);
      --started_;
      throw;
    }
  } else if (added) {
    queued_.notify_one();
  }
  return ticket;
}

void PlanFolderSizes::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;
    Folder& folder = folders_[queue_.front()];
    queue_.pop_front();
    measure(folder, lock);
    if (--unfinished_ == 0) finished_.notify_all();
  }
}

// Called and returning with the lock held; du and the walks run without it.
void PlanFolderSizes::measure(Folder& folder, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  auto du = du_folder_size(folder.path, runner_.get(), du_program_);
  lock.lock();
  folder.du = du;
  if (du) return;
  // Not a folder or du gave no number: walks with the caps asked for by now; any
  // asked for later are walked by sizes().
  auto caps = folder.caps;
  lock.unlock();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> walked;
  for (auto cap : caps) walked.emplace_back(cap, path_size(folder.path, cap));
  lock.lock();
  folder.walked = std::move(walked);
}

std::optional<std::uint64_t> PlanFolderSizes::known_size(const Folder& folder,
                                                         std::uint64_t cap) const {
  if (folder.du) return folder.du;
  for (const auto& [walk_cap, size] : folder.walked)
    if (walk_cap == cap) return size;
  return std::nullopt;
}

std::vector<std::uint64_t> PlanFolderSizes::sizes() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return unfinished_ == 0; });
  // A cap asked for after its folder was walked: walked here, once per folder and cap,
  // without the lock.
  std::vector<std::pair<Folder*, std::uint64_t>> walks;
  for (const auto& [folder, cap] : tickets_) {
    std::pair<Folder*, std::uint64_t> walk{&folders_[folder], cap};
    if (!known_size(*walk.first, cap) && std::find(walks.begin(), walks.end(), walk) == walks.end())
      walks.push_back(walk);
  }
  if (!walks.empty()) {
    lock.unlock();
    std::vector<std::uint64_t> walked;
    for (const auto& [folder, cap] : walks) walked.push_back(path_size(folder->path, cap));
    lock.lock();
    for (std::size_t i = 0; i < walks.size(); ++i)
      walks[i].first->walked.emplace_back(walks[i].second, walked[i]);
  }
  std::vector<std::uint64_t> out;
  out.reserve(tickets_.size());
  for (const auto& [folder, cap] : tickets_) out.push_back(*known_size(folders_[folder], cap));
  return out;
}

}  // namespace pt
