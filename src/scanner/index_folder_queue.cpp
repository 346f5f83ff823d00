#include "scanner/index_folder_queue.hpp"

#include <algorithm>

namespace pt {

IndexFolderQueue::IndexFolderQueue(const IndexRules& rules, unsigned threads, std::size_t lookahead)
    : rules_(rules), lookahead_(lookahead ? lookahead : 1) {
  workers_.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

IndexFolderQueue::~IndexFolderQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_cv_.notify_all();
  workers_.clear();
}

void IndexFolderQueue::add(const IndexFolderPtr& folder) {
  {
    std::lock_guard lock(mutex_);
    pending_.insert(folder);
    if (sleeping_ == 0) return;
  }
  work_cv_.notify_one();
}

void IndexFolderQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (!pending_.empty() && outstanding_.load(std::memory_order_relaxed) < lookahead_) {
      IndexFolderPtr f = *pending_.begin();
      pending_.erase(pending_.begin());
      f->state.store(IndexFolder::kWorking, std::memory_order_relaxed);
      lock.unlock();
      perform(f, true);
      lock.lock();
      continue;
    }
    ++sleeping_;
    work_cv_.wait(lock);
    --sleeping_;
  }
}

void IndexFolderQueue::perform(const IndexFolderPtr& f, bool by_worker) {
  perform_index_folder(*f, rules_);
  std::size_t queued = 0;
  unsigned sleeping = 0;
  {
    std::lock_guard lock(mutex_);
    if (!f->abandoned && f->job == IndexFolder::Job::kList) {
      if (by_worker) {
        f->counted_ahead = true;
        outstanding_.fetch_add(f->entries.size(), std::memory_order_relaxed);
      }
      for (const IndexEntryDigest& e : f->entries)
        if (e.child) {
          pending_.insert(e.child);
          ++queued;
        }
    }
    sleeping = sleeping_;
    // Under the lock, so abandon() sees either a folder still at work (and this one
    // then queues nothing) or a finished one whose children it can drop.
    f->state.store(IndexFolder::kDone, std::memory_order_release);
  }
  f->state.notify_all();
  for (std::size_t i = 0; i < std::min<std::size_t>(queued, sleeping); ++i) work_cv_.notify_one();
}

void IndexFolderQueue::take(const IndexFolderPtr& f) {
  std::uint8_t s = f->state.load(std::memory_order_acquire);
  if (s == IndexFolder::kIdle) {
    std::unique_lock lock(mutex_);
    if (f->state.load(std::memory_order_relaxed) == IndexFolder::kIdle) {
      pending_.erase(f);
      f->state.store(IndexFolder::kWorking, std::memory_order_relaxed);
      lock.unlock();
      perform(f, false);
      return;
    }
  }
  while ((s = f->state.load(std::memory_order_acquire)) != IndexFolder::kDone)
    f->state.wait(s, std::memory_order_acquire);
  release(*f);
}

void IndexFolderQueue::release(IndexFolder& f) {
  if (!f.counted_ahead) return;
  f.counted_ahead = false;
  std::size_t n = f.entries.size();
  std::size_t before = outstanding_.fetch_sub(n, std::memory_order_relaxed);
  if (before >= lookahead_ && before - n < lookahead_) {
    // Taking the lock orders this with a worker that found the look-ahead full and is
    // about to wait.
    { std::lock_guard lock(mutex_); }
    work_cv_.notify_all();
  }
}

void IndexFolderQueue::abandon(std::vector<IndexFolderPtr> folders) {
  std::lock_guard lock(mutex_);
  while (!folders.empty()) {
    IndexFolderPtr f = std::move(folders.back());
    folders.pop_back();
    if (!f || f->abandoned) continue;
    f->abandoned = true;
    std::uint8_t s = f->state.load(std::memory_order_relaxed);
    if (s == IndexFolder::kIdle) {
      pending_.erase(f);
    } else if (s == IndexFolder::kDone) {
      if (f->counted_ahead) {
        f->counted_ahead = false;
        outstanding_.fetch_sub(f->entries.size(), std::memory_order_relaxed);
      }
      for (const IndexEntryDigest& e : f->entries)
        if (e.child) folders.push_back(e.child);
    }
    // A folder at work sees the flag when it is done and queues nothing.
  }
  work_cv_.notify_all();
}

}  // namespace pt
