/*
 * Gives up root in a child process so that file modes apply to the test body, and sets the modes
 * that the child then meets.
 */
#include "support/unprivileged.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.hpp"
#include "util/app_paths.hpp"

namespace pt::test {

std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  return run_in_child(
      [] {
        // The groups go first, because changing them needs the privilege that setresuid gives
        // away.
        return ::geteuid() != 0 ||
               (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                ::setresuid(65534, 65534, 65534) == 0);
      },
      body);
}

void open_up_to_root(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p != "/") {
    struct stat st {};
    // A folder with 0700 lacks bits of 0055 and becomes 0755; one with 0755 is left alone.
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0055) != 0055)
      ::chmod(p.c_str(), (st.st_mode & 07777) | 0055);
    auto pos = p.rfind('/');
    if (pos == std::string::npos) break;
    p = pos == 0 ? "/" : p.substr(0, pos);
  }
}

void restrict_app_data_folder(unsigned mode) {
  std::string folder = app_data_dir().value();
  std::string logs = folder + "/logs";
  std::filesystem::create_directories(logs);
  ::chmod(logs.c_str(), 0777);
  // Has to come before the last chmod: afterwards it would turn 0333 into 0377 and make the folder
  // readable by others.
  open_up_to_root(folder);
  ::chmod(folder.c_str(), mode);
}

}  // namespace pt::test
