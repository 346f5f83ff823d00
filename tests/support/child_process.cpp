#include "support/child_process.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace pt::test {

std::optional<std::string> run_in_child(const std::function<bool()>& prepare,
                                        const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    if (!prepare()) ::_exit(3);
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

std::optional<std::string> run_with_memory_cap(std::size_t extra_bytes,
                                               const std::function<std::string()>& body) {
  return run_in_child(
      [extra_bytes] {
        std::size_t pages = 0;
        if (!(std::ifstream("/proc/self/statm") >> pages)) return false;
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max =
            pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + extra_bytes;
        return ::setrlimit(RLIMIT_AS, &cap) == 0;
      },
      body);
}

}  // namespace pt::test
