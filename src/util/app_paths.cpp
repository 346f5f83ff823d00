/*
 * Finds the home folder, converts between "~" forms and full paths, measures files and folders,
 * and builds the application's data and cache locations. The tilde, display and application folder
 * functions start from home_dir, which reads HOME again on each call, so results follow a change
 * of the environment. Building a path creates nothing on disk.
 */
#include "util/app_paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

std::optional<std::string> home_dir() {
  const char* env = std::getenv("HOME");
  if (env && *env) return std::string(env);
  return account_home_dir();
}

std::optional<std::string> account_home_dir() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system sets no limit, so a fixed buffer size stands in for it.
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, so `found` is tested as well. pw_dir
  // points into `buf` and must be copied before returning.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return std::string(found->pw_dir);
  return std::nullopt;
}

std::string expand_tilde(const std::string& text) {
  auto home = home_dir();
  if (!home) return text;
  if (text == "~") return *home;
  // Only the current user's form is expanded: "~/a" becomes "<home>/a", while "~bob/a" comes back
  // unchanged.
  if (text.size() >= 2 && text[0] == '~' && text[1] == '/') return path_join(*home, text.substr(2));
  return text;
}

std::string display_path(const std::string& path) {
  auto home = home_dir();
  if (!home || !path_equal_or_under(path, *home)) return lossy_utf8(path);
  // Rebuilding from components drops repeated slashes: with home "/Users/a", "/Users/a/b//c" has
  // five components against three and gives "~/b/c".
  auto p = path_components(path);
  auto h = path_components(*home);
  if (p.size() == h.size()) return "~";
  std::string rest;
  for (std::size_t i = h.size(); i < p.size(); ++i) {
    if (!rest.empty()) rest += '/';
    rest += p[i];
  }
  return "~/" + lossy_utf8(rest);
}

bool path_exists(const std::string& path) {
  // A NUL would cut the C string short, and a different path would be tested.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Depth-first walk with a budget; every entry yielded uses one unit.
void size_walk(int dirfd, std::uint64_t& budget, std::uint64_t& sum) {
  // From here closedir also closes `dirfd`; only when fdopendir fails must it be closed by hand.
  DIR* dir = fdopendir(dirfd);
  if (!dir) {
    ::close(dirfd);
    return;
  }
  while (budget > 0) {
    struct dirent* e = readdir(dir);
    if (!e) break;
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    // Charged before the stat, so entries that cannot be read use up budget too.
    --budget;
    struct stat st {};
    // A link is neither counted nor entered, so a link cycle cannot trap the walk.
    if (fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      std::uint64_t len = static_cast<std::uint64_t>(st.st_size);
      // An unsigned sum that wraps comes out smaller than before; the total then stays at the
      // maximum.
      sum = sum + len < sum ? UINT64_MAX : sum + len;
    } else if (S_ISDIR(st.st_mode)) {
      int child = openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Budget and sum are passed by reference, so the whole tree shares one limit.
      if (child >= 0) size_walk(child, budget, sum);
    }
  }
  closedir(dir);
}

}  // namespace

std::uint64_t path_size(const std::string& path, std::uint64_t cap) {
  if (path.find('\0') != std::string::npos) return 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
  if (cap == 0) return 0;
  // A cap of 3 therefore leaves two entries to walk, and a cap of 1 gives 0 for any folder.
  std::uint64_t budget = cap - 1;  // the root itself
  std::uint64_t sum = 0;
  if (!S_ISDIR(st.st_mode)) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_walk(fd, budget, sum);
  return sum;
}

Result<std::string> app_data_dir() {
  auto home = home_dir();
  if (!home) return fail("unknown path");
  return path_join(path_join(*home, "Library/Application Support"), kBundleId);
}

Result<std::string> app_data_file(const std::string& name) {
  auto dir = app_data_dir();
  if (!dir) return dir;
  return path_join(*dir, name);
}

Result<std::string> app_cache_dir() {
  auto home = home_dir();
  if (!home) return fail("unknown path");
  return path_join(*home, "Library/Caches/pellacor-tarnel");
}

std::string format_size_text(std::uint64_t bytes) {
  double value = static_cast<double>(bytes);
  char buf[64];
  // printf rounds half to even on the binary value, which matches the required rule.
  if (bytes < 1073741824ULL) {
    // 2.5 MiB prints "2 MB" and half a MiB "0 MB"; one byte below the GiB limit prints "1024 MB".
    std::snprintf(buf, sizeof buf, "%.0f MB", value / 1048576.0);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f GB", value / 1073741824.0);
  }
  return buf;
}

}  // namespace pt
