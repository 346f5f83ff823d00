/*
 * Gives a test its own directory tree and points the process environment at it, remembering the
 * earlier values for the destructor to put back. The other methods create or alter entries below
 * that home by relative path. Because the environment belongs to the whole process, overlapping
 * instances must be destroyed in reverse order of creation for the right values to return.
 */
#include "support/temp_home.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pt::test {
namespace {
// Marks a variable that was not set, which an empty string could not do because a variable may be
// set to empty.
const char* kUnset = "\x01";
}

TempHome::TempHome() {
  // The base directory is looked up before TMPDIR is changed below. mkdtemp() then replaces the
  // X's in this string with the name it created.
  std::string tmpl = (std::filesystem::temp_directory_path() / "pellacor-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  home_ = root_ + "/home";
  std::filesystem::create_directories(home_);
  const std::pair<const char*, std::string> vars[] = {
      {"HOME", home_},
      {"XDG_DATA_HOME", home_ + "/.local/share"},
      {"XDG_CONFIG_HOME", home_ + "/.config"},
      {"XDG_CACHE_HOME", home_ + "/.cache"},
      {"XDG_STATE_HOME", home_ + "/.local/state"},
      {"TMPDIR", root_ + "/tmp"},
  };
  std::filesystem::create_directories(root_ + "/tmp");
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? old : kUnset);
    setenv(name, value.c_str(), 1);
  }
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value == kUnset) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  // Errors go into a code instead of an exception, so cleanup cannot throw out of the destructor
  // for them.
  std::error_code ec;
  // Tests may leave folders without permissions; give them back before removal.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(root_, ec);
}

std::string TempHome::path(const std::string& relative) const {
  return home_ + "/" + relative;
}

std::string TempHome::write(const std::string& relative, const std::string& content) const {
  std::string p = path(relative);
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  // Existing content is replaced. The temporary stream closes at the end of this statement, so the
  // data is written out before the path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::string TempHome::mkdir(const std::string& relative) const {
  std::string p = path(relative);
  std::filesystem::create_directories(p);
  return p;
}

std::string TempHome::sparse(const std::string& relative, unsigned long long size) const {
  std::string p = write(relative);
  // Extending an empty file this way sets its length without writing data, so large sizes are
  // cheap.
  if (truncate(p.c_str(), static_cast<off_t>(size)) != 0)
    throw std::runtime_error("truncate failed");
  return p;
}

void TempHome::age(const std::string& relative, double days) const {
  auto now = std::chrono::system_clock::now();
  // Fractions work: 1.5 days is 129600 seconds. A negative value gives a time in the future.
  auto then = now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(days * 86400.0));
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(then.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secs);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // For a symbolic link this changes the link's own times, not its target's.
  utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace pt::test
