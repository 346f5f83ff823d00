#include "scanner/index_folder_queue.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace pt {
namespace {

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Every worker takes the queue's lock after every job, and holds it for well under a
// microsecond: spinning briefly on a taken lock spares the sleep and wake-up that
// waiting on it would cost.
std::unique_lock<std::mutex> lock_soon(std::mutex& m) {
  for (int i = 0; i < 100; ++i) {
    if (m.try_lock()) return std::unique_lock(m, std::adopt_lock);
    cpu_relax();
  }
  return std::unique_lock(m);
}

// Taken by the ordered side or abandoned while it waited.
bool stale(const IndexFolder& f) {
  return f.abandoned || f.state.load(std::memory_order_relaxed) != IndexFolder::kIdle;
}

}  // namespace

bool IndexFolderQueue::Pending::later(const Place& a, const Place& b) {
  // Zero-padded heads that are equal leave the order to the whole positions.
  if (int c = std::memcmp(a.head.data(), b.head.data(), a.head.size()); c != 0) return c > 0;
  return b.folder->key < a.folder->key;
}

bool IndexFolderQueue::Pending::empty() {
  while (!heap_.empty() && stale(*heap_.front().folder)) pop();
  return heap_.empty();
}

IndexFolderPtr IndexFolderQueue::Pending::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), later);
  IndexFolderPtr f = std::move(heap_.back().folder);
  heap_.pop_back();
  return f;
}

void IndexFolderQueue::Pending::push(IndexFolderPtr folder) {
  Place p{{}, std::move(folder)};
  const std::string& key = p.folder->key;
  std::memcpy(p.head.data(), key.data(), std::min(key.size(), p.head.size()));
  heap_.push_back(std::move(p));
  std::push_heap(heap_.begin(), heap_.end(), later);
}

IndexFolderQueue::IndexFolderQueue(const IndexRules& rules, IndexQueueSettings settings)
    : rules_(rules),
      lookahead_(settings.lookahead ? settings.lookahead : 1),
      threads_(settings.threads ? settings.threads : 1),
      disk_wait_(std::move(settings.disk_wait)),
      blocks_at_start_(disk_wait_.blocks_read()),
      stats_(settings.stats),
      start_thread_(std::move(settings.start_thread)) {
  workers_.reserve(threads_);
  try {
    for (unsigned t = 0; t < threads_; ++t) {
      workers_.push_back(start_thread_([this] { work(false); }));
      working_.fetch_add(1, std::memory_order_relaxed);
    }
  } catch (const std::exception&) {
    // No more threads to be had (a busy server): the walk goes on with those it has.
  }
}

IndexFolderQueue::~IndexFolderQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_cv_.notify_all();
  // The worker that started the reserve has filled reserve_ once it is joined.
  auto first = static_cast<unsigned>(workers_.size());
  workers_.clear();
  auto reserve = static_cast<unsigned>(reserve_.size());
  reserve_.clear();
  if (stats_) *stats_ = {first + reserve, reserve, reserve_jobs_.load()};
}

void IndexFolderQueue::join_reserve_if_waiting(std::chrono::steady_clock::duration took) {
  if (took < disk_wait_.slow_job || disk_wait_.blocks_read() <= blocks_at_start_) return;
  if (reserve_asked_.exchange(true, std::memory_order_relaxed)) return;
  // Outside the lock: the other workers go on meanwhile. Started after the walk ended,
  // a reserve worker sees the queue stopping and ends at once.
  try {
    reserve_.reserve(threads_);
    for (unsigned t = 0; t < threads_; ++t) {
      reserve_.push_back(start_thread_([this] { work(true); }));
      working_.fetch_add(1, std::memory_order_relaxed);
    }
  } catch (const std::exception&) {
    // No more threads to be had (a busy server): the walk goes on with those it has.
  }
}

void IndexFolderQueue::add(const IndexFolderPtr& folder) {
  {
    std::lock_guard lock(mutex_);
    pending_for(*folder).push(folder);
    if (sleeping_.load(std::memory_order_relaxed) == 0) return;
  }
  work_cv_.notify_one();
}

void IndexFolderQueue::work(bool reserve) {
  IndexScratch scratch;
  std::uint64_t jobs = 0;
  for (;;) {
    IndexFolderPtr f;
    {
      std::unique_lock lock = lock_soon(mutex_);
      for (;;) {
        if (stopping_) {
          if (reserve) reserve_jobs_.fetch_add(jobs, std::memory_order_relaxed);
          return;
        }
        if ((f = claim())) break;
        ++sleeping_;
        work_cv_.wait(lock);
        --sleeping_;
      }
    }
    // Each job's results are published and the next job claimed in one lock round.
    for (; f; ++jobs) f = perform(f, scratch, true);
  }
}

IndexFolderPtr IndexFolderQueue::claim() {
  if (stopping_) return nullptr;
  // The earliest job the look-ahead allows.
  Pending* from = nullptr;
  if (!pending_lists_.empty() && outstanding_.load(std::memory_order_relaxed) < lookahead_)
    from = &pending_lists_;
  if (!pending_sizes_.empty() && (!from || pending_sizes_.top().key < pending_lists_.top().key))
    from = &pending_sizes_;
  if (!from) return nullptr;
  IndexFolderPtr f = from->pop();
  if (f->job == IndexFolder::Job::kSize) unclaimed_sizes_.fetch_sub(1, std::memory_order_relaxed);
  f->state.store(IndexFolder::kWorking, std::memory_order_relaxed);
  return f;
}

IndexFolderPtr IndexFolderQueue::perform(const IndexFolderPtr& f, IndexScratch& scratch,
                                         bool by_worker) {
  // Timed only until the reserve is asked for: two clock reads against a job's system calls.
  bool timed = by_worker && !reserve_asked_.load(std::memory_order_relaxed);
  auto began = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  perform_index_folder(*f, rules_, *this, scratch);
  auto took = timed ? std::chrono::steady_clock::now() - began : std::chrono::nanoseconds{};
  std::size_t queued = 0;
  unsigned sleeping = 0;
  IndexFolder* finished = f.get();
  IndexFolderPtr next;
  {
    std::unique_lock lock = lock_soon(mutex_);
    if (f->job == IndexFolder::Job::kList) {
      if (!f->abandoned) {
        if (by_worker) {
          f->counted_ahead = true;
          outstanding_.fetch_add(f->entries.size(), std::memory_order_relaxed);
        }
        for (const IndexEntryDigest& e : f->entries)
          if (e.child) {
            pending_for(*e.child).push(e.child);
            ++queued;
          }
      }
    } else {
      finish_sizing(*f);
      IndexFolder& root = f->measure_root ? *f->measure_root : *f;
      finished = root.size_open == 0 ? &root : nullptr;
      if (&root != f.get()) f->state.store(IndexFolder::kDone, std::memory_order_relaxed);
    }
    sleeping = sleeping_;
    // Under the lock, so abandon() sees either a folder still at work (and this one
    // then queues nothing) or a finished one whose children it can drop.
    if (finished) finished->state.store(IndexFolder::kDone, std::memory_order_release);
    if (by_worker) next = claim();
  }
  if (finished) finished->state.notify_all();
  // Workers for what was queued, less the job this one goes on with.
  std::size_t wake = std::min<std::size_t>(next && queued ? queued - 1 : queued, sleeping);
  for (std::size_t i = 0; i < wake; ++i) work_cv_.notify_one();
  // Once the results are out, so that nobody waits for them while threads start.
  if (timed) join_reserve_if_waiting(took);
  return next;
}

void IndexFolderQueue::finish_sizing(IndexFolder& f) {
  IndexFolder& root = f.measure_root ? *f.measure_root : f;
  if (--root.size_open == 0) root.measured = root.size_sum.load(std::memory_order_relaxed);
}

bool IndexFolderQueue::wanted(const IndexFolder& root) const {
  std::size_t unclaimed = unclaimed_sizes_.load(std::memory_order_relaxed);
  // A job for each worker is enough to keep them all on it.
  if (unclaimed >= working_.load(std::memory_order_relaxed)) return false;
  return root.size_awaited.load(std::memory_order_relaxed) ||
         sleeping_.load(std::memory_order_relaxed) > unclaimed;
}

void IndexFolderQueue::give(IndexFolderPtr job) {
  {
    std::unique_lock lock = lock_soon(mutex_);
    IndexFolder& root = *job->measure_root;
    // Nobody waits for an abandoned folder's size.
    if (root.abandoned) return;
    ++root.size_open;
    pending_sizes_.push(std::move(job));
    unclaimed_sizes_.fetch_add(1, std::memory_order_relaxed);
    if (sleeping_.load(std::memory_order_relaxed) == 0) return;
  }
  work_cv_.notify_one();
}

void IndexFolderQueue::take(const IndexFolderPtr& f) {
  // A developer folder's job then shares its work with every worker.
  if (f->job == IndexFolder::Job::kMeasure) f->size_awaited.store(true, std::memory_order_relaxed);
  std::uint8_t s = f->state.load(std::memory_order_acquire);
  if (s == IndexFolder::kIdle) {
    std::unique_lock lock(mutex_);
    if (f->state.load(std::memory_order_relaxed) == IndexFolder::kIdle) {
      // Its place in the heap is passed over when it comes up.
      f->state.store(IndexFolder::kWorking, std::memory_order_relaxed);
      lock.unlock();
      perform(f, ordered_scratch_, false);
    }
  }
  while ((s = f->state.load(std::memory_order_acquire)) != IndexFolder::kDone) {
    // No worker was started: what the folder waits for is the ordered side's to do.
    if (working_.load(std::memory_order_relaxed) == 0 && size_one_itself()) continue;
    f->state.wait(s, std::memory_order_acquire);
  }
  release(*f);
}

bool IndexFolderQueue::size_one_itself() {
  IndexFolderPtr job;
  {
    std::lock_guard lock(mutex_);
    if (pending_sizes_.empty()) return false;
    job = pending_sizes_.pop();
    unclaimed_sizes_.fetch_sub(1, std::memory_order_relaxed);
    job->state.store(IndexFolder::kWorking, std::memory_order_relaxed);
  }
  perform(job, ordered_scratch_, false);
  return true;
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
    // Sizing jobs still queued below it then end at once.
    f->size_over.store(true, std::memory_order_relaxed);
    std::uint8_t s = f->state.load(std::memory_order_relaxed);
    // An idle folder's place in the heap is passed over when it comes up.
    if (s == IndexFolder::kDone) {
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
