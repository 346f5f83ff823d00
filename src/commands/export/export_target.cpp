#include "commands/export/export_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/dir_listing.hpp"
#include "util/files.hpp"
#include "util/fs/file_identity.hpp"
#include "util/fs/fs_calls.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Links followed at most this often, as the kernel does (ELOOP after 40).
constexpr int kMaxLinkHops = 40;
// Entries of the data folder compared by identity; it holds a few hundred files.
constexpr std::size_t kMaxComparedEntries = 100000;
// Folders climbed through ".." before the root must have been met.
constexpr int kMaxFolderDepth = 4096;
// Missing folders an export makes on its way.
constexpr int kMaxMadeFolders = 256;

// Where a write to `path` would land: its canonical form when it exists; else, for a
// link (a dangling one creates its target), where the link points; else the canonical
// form of the nearest existing folder above with the rest appended.
std::optional<std::string> landing_path(const std::string& path, int hops = 0) {
  if (hops > kMaxLinkHops || path.empty()) return std::nullopt;
  if (auto real = canonical_path(path)) return real;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::vector<char> buf(PATH_MAX);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0) return std::nullopt;
    std::string target(buf.data(), static_cast<std::size_t>(n));
    if (target.front() != '/') target = path_join(path_parent(path), target);
    return landing_path(target, hops + 1);
  }
  // A bare relative name lies in the working folder.
  const bool bare_name = path_parent(path).empty() && !path.starts_with('/');
  const std::string parent = bare_name ? std::string(1, '.') : path_parent(path);
  if (parent.empty() || parent == path) return std::nullopt;
  auto above = landing_path(parent, hops);
  if (!above) return std::nullopt;
  return path_join(*above, path_file_name(path));
}

bool inside_or_equal(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  return path.starts_with(prefix);
}

// Whether (dev, ino) names an entry anywhere below `folder` (links not followed).
bool identity_in_folder(const std::string& folder, std::uint64_t dev, std::uint64_t ino) {
  std::vector<std::string> pending{folder};
  std::size_t seen = 0;
  while (!pending.empty() && seen < kMaxComparedEntries) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    DirListing listing = list_directory(dir, false, nullptr);
    for (const auto& entry : listing.entries) {
      ++seen;
      if (!entry.facts.ok()) continue;
      if (entry.facts.dev == dev && entry.facts.ino == ino) return true;
      if (entry.facts.is_dir()) pending.push_back(path_join(dir, entry.name));
    }
  }
  return false;
}

// Whether the folder open as `dir` is the folder `data` or lies below it: its own
// identity and that of every folder above it, reached through "..", are compared. What
// cannot be told counts as inside.
bool inside_folder(int dir, const FileIdentity& data) {
  UniqueFd up;
  int at = dir;
  for (int depth = 0; depth < kMaxFolderDepth; ++depth) {
    auto here = fd_facts(at);
    if (!here || here->id == data) return true;
    UniqueFd parent(os_fs::open_search_dir(at, ".."));
    if (!parent.valid()) return true;
    auto above = fd_facts(parent.get());
    if (!above) return true;
    if (above->id == here->id) return false;  // the root
    up = std::move(parent);
    at = up.get();
  }
  return true;
}

// The folder at `path`, made when missing with the folders above it; every handle is
// checked against the data folder (when there is one) before it is used.
Result<UniqueFd> open_checked_folder(const std::string& path, const FileIdentity* data,
                                     std::string_view failed_prefix, int made = 0) {
  auto failed = [&](int error) { return fail(std::string(failed_prefix) + os_error_text(error)); };
  auto checked = [&](UniqueFd dir) -> Result<UniqueFd> {
    if (data && inside_folder(dir.get(), *data)) return fail(kExportIntoAppData);
    return dir;
  };
  UniqueFd dir(::open(path.empty() ? "." : path.c_str(), kFolderHandleFlags));
  if (dir.valid()) return checked(std::move(dir));
  int error = errno;
  const std::string parent = path_parent(path);
  if ((error != ENOENT && error != ENOTDIR) || path.empty() || parent == path ||
      made >= kMaxMadeFolders)
    return failed(error);
  auto above = open_checked_folder(parent, data, failed_prefix, made + 1);
  if (!above) return above;
  const std::string name = path_file_name(path);
  bool existed = ::mkdirat(above->get(), name.c_str(), 0777) != 0;
  if (existed && errno != EEXIST) return failed(errno);
  dir = UniqueFd(::openat(above->get(), name.c_str(), kFolderHandleFlags));
  // A file in the way answers as it does when folders are made by path.
  if (!dir.valid()) return failed(existed && errno == ENOTDIR ? EEXIST : errno);
  return checked(std::move(dir));
}

}  // namespace

bool names_source_file(const std::string& path, const std::string& source) {
  struct stat st {};
  struct stat from {};
  return ::stat(path.c_str(), &st) == 0 && ::stat(source.c_str(), &from) == 0 &&
         st.st_dev == from.st_dev && st.st_ino == from.st_ino;
}

Result<ExportFolder> open_export_folder(const std::string& path, std::string_view failed_prefix) {
  std::optional<FileIdentity> data;
  if (auto folder = app_data_dir()) {
    auto facts = stat_facts(*folder);
    if (facts) data = facts->id;
    // A data folder that cannot be looked at cannot be told apart: nothing is written.
    else if (facts.error() != ENOENT)
      return fail(kExportIntoAppData);
  }
  auto dir = open_checked_folder(path_parent(path), data ? &*data : nullptr, failed_prefix);
  if (!dir) return fail(dir.error());
  return ExportFolder{std::move(*dir), path_file_name(path)};
}

Status check_export_target(const std::string& path, const std::string* source) {
  if (source && names_source_file(path, *source)) return {};
  struct stat st {};
  auto data = app_data_dir();
  if (!data) return {};  // no home: there is no data folder to protect
  auto data_landing = landing_path(*data);
  auto target = landing_path(path);
  // A path whose landing place cannot be told is not written either.
  if (!target) return fail(kExportIntoAppData);
  if (inside_or_equal(*target, *data) || (data_landing && inside_or_equal(*target, *data_landing)))
    return fail(kExportIntoAppData);
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1 &&
      identity_in_folder(data_landing ? *data_landing : *data, st.st_dev, st.st_ino))
    return fail(kExportIntoAppData);
  return {};
}

}  // namespace pt
