#pragma once
// The workers of the parallel index walk and the folders waiting for them.
//
// Pending folders are ordered by walk position and a worker always takes the earliest,
// so the work done ahead is the part of the tree the walk-ordered side reaches next:
// when a root is cut at its cap, little is wasted. `lookahead` bounds the entries
// digested by workers and not yet taken. The ordered side takes each folder when it
// reaches it: without a lock when a worker has finished it, by doing the job itself
// when nobody has started it, and by waiting only for a folder a worker is busy with.
//
// It starts with `threads` workers. When one finds the walk waiting on the disk, as many
// again join them (once, for the rest of the walk): on a cold cache more reads in flight
// shorten the walk, while on a warm one more threads than processors only take turns.
//
// Workers that cannot be started are done without: the walk goes on with those there
// are, and with none the ordered side does every job itself.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "scanner/index_folder.hpp"
#include "scanner/scan_index.hpp"
#include "util/thread_start.hpp"

namespace pt {

struct IndexQueueSettings {
  unsigned threads = 1;  // workers from the start
  std::size_t lookahead = 200000;
  DiskWaitSignal disk_wait;
  IndexWalkStats* stats = nullptr;  // filled when the workers have ended
  ThreadStart start_thread = pt::start_thread;
};

class IndexFolderQueue : private SizingShare {
 public:
  IndexFolderQueue(const IndexRules& rules, IndexQueueSettings settings);
  // Tells the workers to end, the reserve included, and joins them.
  ~IndexFolderQueue();
  IndexFolderQueue(const IndexFolderQueue&) = delete;
  IndexFolderQueue& operator=(const IndexFolderQueue&) = delete;

  void add(const IndexFolderPtr& folder);
  // Returns once the folder's job is done; its results may then be read, and its
  // entries leave the look-ahead.
  void take(const IndexFolderPtr& folder);
  // The ordered side will not reach these folders: drop their pending work, and that
  // of every folder below them.
  void abandon(std::vector<IndexFolderPtr> folders);

 private:
  // Folders waiting for a worker, earliest walk position on top. A folder the ordered
  // side took or abandoned meanwhile stays until it comes up and is then passed over,
  // so queuing and claiming allocate nothing once the heap has grown. Each place keeps
  // the start of its folder's walk position beside it, so ordering the heap (under the
  // queue's lock) rarely reaches into the folders themselves.
  class Pending {
   public:
    bool empty();
    const IndexFolder& top() { return *heap_.front().folder; }
    IndexFolderPtr pop();
    void push(IndexFolderPtr folder);

   private:
    struct Place {
      std::array<unsigned char, 16> head;
      IndexFolderPtr folder;
    };
    static bool later(const Place& a, const Place& b);
    std::vector<Place> heap_;
  };

  void work(bool reserve);
  // After a worker's job that took `took`: starts the reserve if the walk waits on the
  // disk. Only a worker of the first ones gets here before the reserve exists.
  void join_reserve_if_waiting(std::chrono::steady_clock::duration took);
  // Under the lock: the earliest pending job the look-ahead allows, now being worked on.
  IndexFolderPtr claim();
  // With no worker: does the earliest pending sizing job on the ordered side; false when
  // none is left.
  bool size_one_itself();
  // Does the job and publishes it; a worker gets the next job it claimed meanwhile.
  IndexFolderPtr perform(const IndexFolderPtr& folder, IndexScratch& scratch, bool by_worker);
  void release(IndexFolder& folder);
  // A sizing job ended: its developer folder is done when no job of it is left. Under
  // the lock.
  void finish_sizing(IndexFolder& folder);
  bool wanted(const IndexFolder& root) const override;
  void give(IndexFolderPtr job) override;

  const IndexRules& rules_;
  const std::size_t lookahead_;
  const unsigned threads_;
  const DiskWaitSignal disk_wait_;
  const std::uint64_t blocks_at_start_;
  IndexWalkStats* const stats_;
  const ThreadStart start_thread_;
  std::mutex mutex_;
  std::condition_variable work_cv_;
  Pending& pending_for(const IndexFolder& folder) {
    return folder.job == IndexFolder::Job::kList ? pending_lists_ : pending_sizes_;
  }

  // Listing jobs wait for the look-ahead; sizing jobs never do, since the ordered side
  // may be waiting for a developer folder's last one.
  Pending pending_lists_;
  Pending pending_sizes_;
  // Changed by workers under the lock, lowered by the ordered side without it.
  std::atomic<std::size_t> outstanding_{0};
  // Changed under the lock; read without it by sizing jobs deciding whether to share.
  std::atomic<unsigned> sleeping_{0};
  std::atomic<std::size_t> unclaimed_sizes_{0};  // given kSize jobs not yet claimed
  std::atomic<unsigned> working_{0};             // workers started, the reserve included
  std::atomic<bool> reserve_asked_{false};
  std::atomic<std::uint64_t> reserve_jobs_{0};  // added by each reserve worker as it ends
  bool stopping_ = false;
  IndexScratch ordered_scratch_;  // for the jobs the ordered side does
  std::vector<std::jthread> workers_;
  // Filled by the worker that started the reserve, read once the first workers are joined.
  std::vector<std::jthread> reserve_;
};

}  // namespace pt
