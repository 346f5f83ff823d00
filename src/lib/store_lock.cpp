#include "lib/store_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The process's own lock of each store, all in one place.
std::mutex& process_mutex(Store store) {
  static std::mutex clean_history;
  static std::mutex scan_results;
  static std::mutex ai_feedback;
  switch (store) {
    case Store::clean_history:
      return clean_history;
    case Store::scan_results:
      return scan_results;
    case Store::ai_feedback:
      break;
  }
  return ai_feedback;
}

}  // namespace

Result<StoreLock> StoreLock::take(Store store) {
  StoreLock lock(process_mutex(store));
  auto folder = app_data_dir();
  if (!folder) return fail(folder.error());
  if (auto made = create_dirs(*folder); !made) return fail(made.error());
  lock.folder_ = UniqueFd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.folder_.valid()) return fail(os_error_text(errno));
  while (::flock(lock.folder_.get(), LOCK_EX) != 0)
    if (errno != EINTR) return fail(os_error_text(errno));
  return lock;
}

}  // namespace pt
