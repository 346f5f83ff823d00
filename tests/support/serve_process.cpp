/*
 * Launches the server binary with a controlled environment, reads its address line for the port
 * and token, and then drives it over HTTP. One background thread keeps emptying the server's
 * standard output, and each open event stream has another that parses incoming blocks into a queue
 * guarded by a mutex. Callers take events from that queue with a time limit. Shutdown follows a
 * fixed order: end the process or connection first, then join the thread that was reading from it,
 * then release what it used.
 */
#include "support/serve_process.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace pt::test {
namespace {

std::string serve_binary() {
  const char* bin = std::getenv("PELLACOR_SERVE_BIN");
  // An empty variable counts as unset.
  if (bin && *bin) return bin;
  // Run by hand: the server is built next to the test program.
  char self[4096];
  // readlink() adds no terminating zero, so the string is built from the returned length. A test
  // at "/build/tests/run" looks for "/build/tests/pellacor-tarnel-serve".
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw std::runtime_error("PELLACOR_SERVE_BIN is not set");
  std::string dir(self, static_cast<std::size_t>(n));
  return dir.substr(0, dir.rfind('/')) + "/pellacor-tarnel-serve";
}

// The test's environment with `changes` applied (later entries win).
// A change whose name starts with "-" removes that variable.
std::vector<std::string> child_environment(const Headers& changes) {
  // Keying by name leaves one entry per variable, so a change overwrites the inherited value
  // instead of adding a duplicate.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    // Splitting at the first '=' keeps later ones in the value: "A=b=c" becomes name "A", value
    // "b=c".
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : changes) {
    if (!name.empty() && name[0] == '-') {
      vars.erase(name.substr(1));
    } else {
      vars[name] = value;
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// Builds the null-terminated pointer array that exec-style calls expect. The pointers refer into
// `items`, which must outlive the result and stay unmodified while it is used.
std::vector<char*> c_strings(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts the server with stdin on /dev/null, stdout into `stdout_fd` (or /dev/null
// when it is -1) and stderr into `stderr_fd` (or inherited when -1).
pid_t spawn_serve(const std::vector<std::string>& args, const Headers& env, int stdout_fd,
                  int stderr_fd) {
  std::vector<std::string> argv_s = {serve_binary()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env_s = child_environment(env);
  auto argv = c_strings(argv_s);
  auto envp = c_strings(env_s);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0) {
    // The duplicate made by dup2 does not inherit close-on-exec, so it survives in the server
    // while the pipe's original descriptors, opened with O_CLOEXEC, close at exec.
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (stderr_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stderr_fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The server starts with no signal blocked and default handling, whatever the test program has
  // set. Otherwise an inherited blocked or ignored SIGTERM could keep stop() waiting.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags posix_spawn would ignore the mask and the default set given above.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv_s[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so the message uses `rc` and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argv_s[0] + ": " + std::strerror(rc));
  return pid;
}

// Reaps the child and folds both kinds of ending into one number: exit code 3 gives 3, death by
// SIGKILL (9) gives 137. An interrupted wait is repeated; -1 means no status could be obtained.
int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// ------------------------------------------------------------------ event stream

struct ServeEventStream::State {
  // Guards the fields below except `client`, which is set before the reader thread starts and is
  // used without the lock.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<ServeEvent> queue;
  std::vector<ServeEvent> seen;
  std::string buffer;
  int status = 0;         // HTTP status once the headers arrived
  bool finished = false;  // the stream ended or failed
  bool stopping = false;
  std::unique_ptr<httplib::Client> client;

  // Parses complete "event:/data:" blocks out of the buffer.
  void take_blocks() {
    // Call with the mutex held. An unfinished block stays in the buffer until a later chunk brings
    // its blank line. For example, "event: a\ndata: {\"n\":1}\n\n" queues an event named "a" with
    // an object as payload.
    for (;;) {
      auto end = buffer.find("\n\n");
      if (end == std::string::npos) return;
      std::string block = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      std::string name = "message", data;
      bool has_data = false;
      std::size_t pos = 0;
      // After the last line `pos` becomes size + 1, which ends the loop; a position equal to the
      // size is still an empty last line.
      while (pos <= block.size()) {
        auto nl = block.find('\n', pos);
        std::string line =
            block.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? block.size() + 1 : nl + 1;
        // A line starting with a colon is a comment in the event-stream format and carries no
        // field.
        if (line.empty() || line[0] == ':') continue;
        auto colon = line.find(':');
        std::string field = line.substr(0, colon);
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (field == "event") name = value;
        if (field == "data") {
          // Several data lines form one payload, joined by newlines.
          if (has_data) data += '\n';
          data += value;
          has_data = true;
        }
      }
      // A block without a data line, such as a lone comment, produces no event.
      if (!has_data) continue;
      ServeEvent event{name, Json(nullptr)};
      auto parsed = parse_json(data);
      // Data that is not JSON is kept as a JSON string, so the event still reaches the test.
      event.payload = parsed ? *parsed : Json(data);
      queue.push_back(event);
      seen.push_back(std::move(event));
    }
  }
};

// The flag makes the receiver refuse further data, and stop() breaks a read that is waiting for
// some. The lock is released before the join because the reader needs it to finish.
ServeEventStream::~ServeEventStream() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->client->stop();
  if (reader_.joinable()) reader_.join();
}

std::optional<ServeEvent> ServeEventStream::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // The end of the stream also wakes the wait, so a closed connection does not cost the full
  // timeout. Events queued before the end are still handed out first.
  state_->changed.wait_for(lock, timeout,
                           [&] { return !state_->queue.empty() || state_->finished; });
  if (state_->queue.empty()) return std::nullopt;
  ServeEvent e = std::move(state_->queue.front());
  state_->queue.pop_front();
  return e;
}

std::optional<ServeEvent> ServeEventStream::wait_for(const std::string& name,
                                                     std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The remaining time is recomputed for each event, so a steady flow of other events cannot
    // extend the overall limit. Skipped events have left the queue and later calls to next() will
    // not return them.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto e = next(left);
    if (!e) return std::nullopt;
    if (e->name == name) return e;
  }
}

std::vector<ServeEvent> ServeEventStream::seen() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen;
}

// ------------------------------------------------------------------------ server

ServeProcess::ServeProcess(Options options) : options_(std::move(options)) {
  Headers env = {
      {"HOME", options_.home},
      {"XDG_DATA_HOME", options_.home + "/.local/share"},
      {"XDG_CONFIG_HOME", options_.home + "/.config"},
      {"XDG_CACHE_HOME", options_.home + "/.cache"},
      {"XDG_STATE_HOME", options_.home + "/.local/state"},
      {options_.token.empty() ? "-PELLACOR_SERVE_TOKEN" : "PELLACOR_SERVE_TOKEN", options_.token}};
  // Appended last, so these entries override the defaults above, including the token.
  env.insert(env.end(), options_.env.begin(), options_.env.end());
  std::vector<std::string> args;
  if (!options_.system_root.empty()) args = {"--system-root", options_.system_root};
  args.insert(args.end(), options_.args.begin(), options_.args.end());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The destructor does not run when a constructor throws, so both pipe ends are closed here.
  try {
    pid_ = spawn_serve(args, env, fds[1], -1);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  // With the parent's write end closed, the server's exit shows up as end of file on the read end.
  close(fds[1]);
  stdout_fd_ = fds[0];

  // The address line, then everything else into output_.
  std::string line;
  char c = 0;
  for (;;) {
    struct pollfd p = {stdout_fd_, POLLIN, 0};
    // The 30 seconds apply to each byte awaited, not to the whole line. A timeout leaves the line
    // incomplete, and the check below decides whether it is usable.
    if (poll(&p, 1, 30000) <= 0) break;
    ssize_t n = read(stdout_fd_, &c, 1);
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  const std::string prefix = "http://127.0.0.1:";
  auto slash = line.find("/#token=");
  if (line.rfind(prefix, 0) != 0 || slash == std::string::npos) {
    // The child and pipe are released by hand because the destructor will not run. SIGKILL is used
    // since a server in an unknown state might not act on SIGTERM.
    stop(SIGKILL);
    close(stdout_fd_);
    stdout_fd_ = -1;
    throw std::runtime_error("the server printed no address line: \"" + line + "\"");
  }
  url_ = line;
  token_ = line.substr(slash + std::string("/#token=").size());
  port_ = std::stoi(line.substr(prefix.size(), slash - prefix.size()));
  // Without this reader a full pipe would block the server in its next write. The thread ends at
  // end of file or on a read error.
  drain_ = std::thread([this] {
    char buf[4096];
    for (;;) {
      ssize_t n = read(stdout_fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      // Locking after the read means output() does not wait while the server is silent.
      std::lock_guard lock(output_mutex_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
  });
}

ServeProcess::~ServeProcess() {
  if (running()) stop();
  if (drain_.joinable()) drain_.join();
  // Closed after the join, since the drain thread reads from this descriptor.
  if (stdout_fd_ >= 0) close(stdout_fd_);
}

int ServeProcess::stop(int signal_number) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal_number);
  // This wait has no time limit, so the chosen signal has to end the server.
  int status = wait_status(pid_);
  // Clearing the pid makes running() false and keeps a second stop() from signalling a process
  // that has since reused the number.
  pid_ = -1;
  // After the join, output() holds what was still in the pipe when the server ended.
  if (drain_.joinable()) drain_.join();
  return status;
}

std::string ServeProcess::output() const {
  std::lock_guard lock(output_mutex_);
  return output_;
}

HttpAnswer ServeProcess::request(const std::string& method, const std::string& path,
                                 const std::string& body, const Headers& headers, bool with_token) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(300, 0);
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.body = body;
  if (with_token) req.headers.emplace("Authorization", "Bearer " + token_);
  for (const auto& [k, v] : headers) {
    // httplib keeps headers in a multimap, so the default must be erased or both values would be
    // sent. If `headers` repeats a name, its last value wins.
    req.headers.erase(k);
    req.headers.emplace(k, v);
  }
  if (!body.empty() && !req.has_header("Content-Type"))
    req.headers.emplace("Content-Type", "application/json");
  auto res = client.send(req);
  HttpAnswer answer;
  // Without a response the status stays 0, which tells a failed connection from an HTTP error.
  if (!res) return answer;
  answer.status = res->status;
  answer.body = res->body;
  answer.content_type = res->get_header_value("Content-Type");
  for (const auto& [k, v] : res->headers) answer.headers.emplace_back(k, v);
  return answer;
}

Json ServeProcess::invoke_text(const std::string& command, const std::string& body) {
  HttpAnswer answer = request("POST", "/api/invoke/" + command, body);
  // Transport and HTTP failures throw, while a command's own failure comes back in the parsed
  // answer.
  if (answer.status != 200)
    throw std::runtime_error("invoke " + command + ": HTTP " + std::to_string(answer.status));
  auto parsed = parse_json(answer.body);
  if (!parsed) throw std::runtime_error("invoke " + command + ": not JSON: " + answer.body);
  return *parsed;
}

Json ServeProcess::invoke(const std::string& command, const Json& args) {
  return invoke_text(command, to_compact(args));
}

std::unique_ptr<ServeEventStream> ServeProcess::open_events() {
  auto stream = std::unique_ptr<ServeEventStream>(new ServeEventStream());
  auto state = std::make_shared<ServeEventStream::State>();
  stream->state_ = state;
  state->client = std::make_unique<httplib::Client>("127.0.0.1", port_);
  // A long limit keeps a quiet stream from being ended by the read timeout.
  state->client->set_read_timeout(3600, 0);
  httplib::Headers headers = {{"Authorization", "Bearer " + token_}};
  // The thread holds its own reference to the state and none to the stream object.
  stream->reader_ = std::thread([state, headers] {
    state->client->Get(
        "/api/events", headers,
        [state](const httplib::Response& res) {
          std::lock_guard lock(state->mutex);
          state->status = res.status;
          state->changed.notify_all();
          // Returning false for another status abandons the request before its body is read.
          return res.status == 200;
        },
        [state](const char* data, std::size_t size) {
          std::lock_guard lock(state->mutex);
          state->buffer.append(data, size);
          state->take_blocks();
          state->changed.notify_all();
          return !state->stopping;
        });
    std::lock_guard lock(state->mutex);
    // Set on failure too, so that waiting callers wake up.
    state->finished = true;
    state->changed.notify_all();
  });
  std::unique_lock lock(state->mutex);
  state->changed.wait_for(lock, std::chrono::seconds(30),
                          [&] { return state->status != 0 || state->finished; });
  if (state->status != 200) {
    int status = state->status;
    // The destructor locks this same mutex and joins a reader that needs it, so resetting the
    // stream while holding it would deadlock.
    lock.unlock();
    stream.reset();
    throw std::runtime_error("event stream refused: HTTP " + std::to_string(status));
  }
  lock.unlock();
  // The server's first event: from here on every event emitted is in this stream.
  auto open = stream->next();
  if (!open || open->name != "stream-open") {
    stream.reset();
    throw std::runtime_error("event stream did not say it is open");
  }
  return stream;
}

std::pair<int, std::string> run_serve_to_end(const std::vector<std::string>& args,
                                             const Headers& env) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = spawn_serve(args, env, -1, fds[1]);
  close(fds[1]);
  std::string err;
  char buf[4096];
  for (;;) {
    // Standard error is read to its end before waiting for the exit; the other order could hang
    // with the child blocked on a full pipe.
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    err.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  return {wait_status(pid), err};
}

}  // namespace pt::test
