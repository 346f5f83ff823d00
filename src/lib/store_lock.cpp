#include "lib/store_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "lib/log_files.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::chrono::milliseconds kPollPause{20};

std::mutex& process_writers() {
  static std::mutex writers;
  return writers;
}

// A data folder made before folders were created private (or by hand) is closed to
// other accounts: only when the name itself is that folder, never through a link.
void make_private(int folder, const std::string& path) {
  struct stat named {};
  struct stat held {};
  if (::lstat(path.c_str(), &named) != 0 || ::fstat(folder, &held) != 0) return;
  if (!S_ISDIR(named.st_mode) || named.st_dev != held.st_dev || named.st_ino != held.st_ino) return;
  if (held.st_uid == ::geteuid() && (held.st_mode & 077) != 0) ::fchmod(folder, 0700);
}

// True once the lock is held; false when kStoreLockWait passed with it held elsewhere.
Result<bool> lock_in_time(int folder) {
  const auto deadline = std::chrono::steady_clock::now() + kStoreLockWait;
  for (;;) {
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return fail(os_error_text(errno));
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollPause);
  }
}

}  // namespace

Result<StoreLock> StoreLock::take() {
  StoreLock lock(process_writers());
  auto path = app_data_dir();
  if (!path) return fail(path.error());
  if (auto made = create_dirs(*path); !made) return fail(made.error());
  lock.folder_ = UniqueFd(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.folder_.valid()) return fail(os_error_text(errno));
  make_private(lock.folder_.get(), *path);
  auto held = lock_in_time(lock.folder_.get());
  if (!held) return fail(held.error());
  if (!*held) {
    log_backend("error", "store", "Data folder stayed locked by another process; nothing written",
                Json{{"waitedMs", kStoreLockWait.count()}});
    return fail(os_error_text(EWOULDBLOCK));
  }
  return lock;
}

}  // namespace pt
