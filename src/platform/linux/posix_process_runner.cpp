#include "platform/linux/posix_process_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "util/text.hpp"

extern char** environ;

namespace pt {
namespace {

constexpr std::chrono::seconds kOutputGraceAfterExit{2};

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Reads what is available, keeping up to kProcessOutputCap bytes and reading the rest
// only to drop it, so a chatty program neither fills the memory nor blocks on a full
// pipe; false once the pipe is at its end.
bool drain(int fd, std::string& into, bool& cut) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      std::size_t room = kProcessOutputCap - std::min(into.size(), kProcessOutputCap);
      std::size_t keep = std::min(room, static_cast<std::size_t>(n));
      into.append(buf, keep);
      if (keep < static_cast<std::size_t>(n)) cut = true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// True once the child has ended; it stays unreaped (a zombie keeps its process
// group id from being reused until we are done with it).
bool has_ended(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid == pid;
    if (errno != EINTR) return true;
  }
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program in a process group of its own, standard input from the null
// device, standard output and error on `out` and `err` (the null device when -1).
Result<pid_t> spawn_program(const std::string& program, const std::vector<std::string>& args,
                            int out, int err) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  for (auto [fd, to] : {std::pair{out, 1}, std::pair{err, 2}}) {
    if (fd >= 0)
      posix_spawn_file_actions_adddup2(&setup.actions, fd, to);
    else
      posix_spawn_file_actions_addopen(&setup.actions, to, "/dev/null", O_WRONLY, 0);
  }
  // The caller may block or ignore signals (the browser server does); the child starts
  // clean.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setflags(&setup.attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawn_error =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (spawn_error != 0) return fail(os_error_text(spawn_error));
  return pid;
}

// Whether the child ends within `wait`; it stays unreaped either way.
bool ends_within(pid_t pid, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  // A pidfd wakes the wait when the child ends; older kernels fall back to a short poll.
  Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    if (has_ended(pid)) return true;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    int wait_ms = static_cast<int>(std::min<long long>(left.count(), pidfd.get() >= 0 ? 1000 : 20));
    pollfd p{pidfd.get(), POLLIN, 0};
    ::poll(&p, pidfd.get() >= 0 ? 1 : 0, wait_ms);
  }
}

// Waits for exactly this child on a thread of its own, so no other child's exit status
// is taken from the code that started it.
void reap_when_it_ends(pid_t pid) {
  try {
    std::thread([pid] { (void)reap(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child stays a zombie once it ends, which is all it costs.
  }
}

}  // namespace

Result<ProcessOutput> PosixProcessRunner::run(const std::string& program,
                                              const std::vector<std::string>& args,
                                              std::chrono::milliseconds timeout) {
  if (program.empty() || program[0] != '/')
    return fail("program path must be absolute: " + program);
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  Fd err_read(err_pipe[0]), err_write(err_pipe[1]);

  auto spawned = spawn_program(program, args, out_write.get(), err_write.get());
  if (!spawned) return fail(spawned.error());
  const pid_t pid = *spawned;
  out_write.reset();
  err_write.reset();
  fcntl(out_read.get(), F_SETFL, O_NONBLOCK);
  fcntl(err_read.get(), F_SETFL, O_NONBLOCK);
  // A pidfd wakes the loop when the child ends; older kernels fall back to a short poll.
  Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));

  ProcessOutput result;
  using Clock = std::chrono::steady_clock;
  const bool limited = timeout.count() > 0;
  const auto deadline = Clock::now() + timeout;
  // Set once the child has ended: its output then gets only a short while more, since
  // whatever still holds the pipes open is something it left behind (a daemon, perhaps
  // in its own session), which the call must not wait for.
  std::optional<Clock::time_point> grace_end;
  bool out_open = true, err_open = true, ended = false;
  while (out_open || err_open || !ended) {
    std::optional<Clock::time_point> stop;
    if (limited) stop = deadline;
    if (grace_end) stop = stop ? std::min(*stop, *grace_end) : *grace_end;
    int wait_ms = -1;
    if (stop) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*stop - Clock::now());
      if (left.count() <= 0) {
        // The child, or something it started that still holds the output open.
        ::kill(-pid, SIGKILL);
        result.timed_out = !ended;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    struct pollfd fds[3];
    nfds_t n = 0;
    if (out_open) fds[n++] = {out_read.get(), POLLIN, 0};
    if (err_open) fds[n++] = {err_read.get(), POLLIN, 0};
    bool watch_pid = !ended && pidfd.get() >= 0;
    if (watch_pid) fds[n++] = {pidfd.get(), POLLIN, 0};
    if (!ended && pidfd.get() < 0) wait_ms = wait_ms < 0 ? 20 : std::min(wait_ms, 20);
    if (n == 0) {
      // Output closed, child still running, no pidfd: poll its state.
      ::poll(nullptr, 0, wait_ms);
    } else if (::poll(fds, n, wait_ms) < 0 && errno != EINTR) {
      ::kill(-pid, SIGKILL);
      break;
    }
    if (out_open) out_open = drain(out_read.get(), result.out, result.cut);
    if (err_open) err_open = drain(err_read.get(), result.err, result.cut);
    if (!ended && has_ended(pid)) {
      ended = true;
      grace_end = Clock::now() + kOutputGraceAfterExit;
    }
  }
  drain(out_read.get(), result.out, result.cut);
  drain(err_read.get(), result.err, result.cut);
  int code = reap(pid);
  result.exit_code = result.timed_out ? -1 : code;
  return result;
}

Result<ProcessOutput> PosixProcessRunner::hand_off(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   std::chrono::milliseconds wait) {
  if (program.empty() || program[0] != '/')
    return fail("program path must be absolute: " + program);
  auto pid = spawn_program(program, args, -1, -1);
  if (!pid) return fail(pid.error());
  ProcessOutput result;
  if (ends_within(*pid, wait)) {
    result.exit_code = reap(*pid);
    return result;
  }
  result.timed_out = true;
  reap_when_it_ends(*pid);
  return result;
}

}  // namespace pt
