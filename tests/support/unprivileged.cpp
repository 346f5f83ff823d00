#include "support/unprivileged.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "util/app_paths.hpp"

namespace pt::test {

std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
          ::setresuid(65534, 65534, 65534) != 0)
        ::_exit(3);
    }
    std::string out = body();
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return out;
}

void open_up_to_root(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p != "/") {
    struct stat st {};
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
  open_up_to_root(folder);
  ::chmod(folder.c_str(), mode);
}

}  // namespace pt::test
