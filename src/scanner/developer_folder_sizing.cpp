#include "scanner/developer_folder_sizing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "scanner/walk_position.hpp"
#include "util/fs/fs_calls.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

// Deeper than this, subfolders become jobs of their own, so one job never holds more
// descriptors open than this.
constexpr std::size_t kMostOpenLevels = 32;

// A folder being sized. Its subfolders wait in the job's one name buffer, each as its
// index in the folder (4 bytes) and its name ended by a NUL, from `next` to `end`.
struct Level {
  UniqueFd fd;
  std::size_t begin = 0;
  std::size_t next = 0;
  std::size_t end = 0;
  std::size_t self = 0;  // its own record in its parent's part of the buffer
};

class SubtreeSizer {
 public:
  SubtreeSizer(IndexFolder& folder, SizingShare& share)
      : folder_(folder),
        root_(folder.measure_root ? *folder.measure_root : folder),
        share_(share) {}

  void run() {
    if (over() || folder_.path.find('\0') != std::string::npos) return;
    // The developer folder itself may be reached through a link; nothing below it is.
    bool top = &root_ == &folder_;
    UniqueFd fd(
        ::open(folder_.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW)));
    if (!fd.valid()) return;
    enter(std::move(fd), 0);
    while (!levels_.empty() && !over()) step();
    add_sum();
  }

 private:
  bool over() const { return root_.size_over.load(std::memory_order_relaxed); }

  // The next subfolder of the deepest level: sized here, or handed out.
  void step() {
    Level& l = levels_.back();
    if (l.next == l.end) {
      names_.resize(l.begin);
      levels_.pop_back();
      return;
    }
    // The developer folder's own subfolders are jobs of their own from the start, so
    // the workers size it side by side, earliest first like the rest of the walk; below
    // them a job shares only while the ordered side or idle workers wait.
    if (&root_ == &folder_ && levels_.size() == 1) {
      hand_out(0, take_next(l));
      return;
    }
    if (share_.wanted(root_)) {
      hand_out_shallowest();
      return;
    }
    std::size_t record = take_next(l);
    const char* name = names_.data() + record + 4;
    if (levels_.size() >= kMostOpenLevels) {
      hand_out(levels_.size() - 1, record);
      return;
    }
    UniqueFd fd(::openat(l.fd.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) enter(std::move(fd), record);
  }

  // Reads a folder: its regular files are added to the total, its subfolders wait in
  // the buffer, every name counts against the cap (as path_size counts them).
  void enter(UniqueFd fd, std::size_t self) {
    std::size_t begin = names_.size();
    std::uint64_t seen = 0;
    std::uint32_t j = 0;
    os_fs::DirReader reader(fd.get());
    FsDirEntry e;
    for (; reader.next(e); ++j) {
      ++seen;
      bool dir = e.type == DT_DIR;
      if (!dir) {
        if (e.type != DT_UNKNOWN && e.type != DT_REG) continue;
        struct stat st {};
        // The listing's own text, ended by a NUL.
        if (::fstatat(fd.get(), e.name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
          sum_ = saturating_add(sum_, static_cast<std::uint64_t>(st.st_size));
          continue;
        }
        dir = S_ISDIR(st.st_mode);
      }
      if (!dir) continue;
      char index[4];
      std::memcpy(index, &j, 4);
      names_.append(index, 4);
      names_.append(e.name);
      names_.push_back('\0');
    }
    // The folder itself takes one unit of the cap.
    if (root_.size_seen.fetch_add(seen, std::memory_order_relaxed) + seen + 1 > root_.cap)
      root_.size_over.store(true, std::memory_order_relaxed);
    levels_.push_back(Level{std::move(fd), begin, begin, names_.size(), self});
  }

  std::uint32_t index_at(std::size_t record) const {
    std::uint32_t j = 0;
    std::memcpy(&j, names_.data() + record, 4);
    return j;
  }

  // The record of the level's next subfolder, which it then passes.
  std::size_t take_next(Level& l) {
    std::size_t record = l.next;
    l.next = record + 4 + std::strlen(names_.data() + record + 4) + 1;
    return record;
  }

  // The largest piece of work left is likeliest nearest the top.
  void hand_out_shallowest() {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      if (levels_[i].next == levels_[i].end) continue;
      hand_out(i, take_next(levels_[i]));
      return;
    }
  }

  // A job of its own for the subfolder at `record` of level `level`.
  void hand_out(std::size_t level, std::size_t record) {
    auto child = std::make_shared<IndexFolder>();
    child->job = IndexFolder::Job::kSize;
    child->path = folder_.path;
    child->key = folder_.key;
    for (std::size_t i = 1; i <= level + 1; ++i) {
      std::size_t r = i <= level ? levels_[i].self : record;
      child->path = walk_child_path(child->path, names_.data() + r + 4);
      child->key = child_walk_position(child->key, index_at(r));
    }
    child->measure_root = folder_.measure_root ? folder_.measure_root : folder_.shared_from_this();
    share_.give(std::move(child));
  }

  void add_sum() {
    std::uint64_t old = root_.size_sum.load(std::memory_order_relaxed);
    while (!root_.size_sum.compare_exchange_weak(old, saturating_add(old, sum_),
                                                 std::memory_order_relaxed)) {
    }
  }

  IndexFolder& folder_;
  IndexFolder& root_;
  SizingShare& share_;
  std::vector<Level> levels_;
  std::string names_;
  std::uint64_t sum_ = 0;
};

}  // namespace

void size_developer_subtree(IndexFolder& folder, SizingShare& share) {
  SubtreeSizer(folder, share).run();
}

}  // namespace pt
