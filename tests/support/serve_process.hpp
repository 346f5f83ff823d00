#pragma once
// Runs the browser server (pellacor-tarnel-serve) as a child process for end-to-end
// tests, and talks to it over HTTP.
//
//   test::TempHome home;
//   test::ServeProcess serve({.home = home.home()});
//   Json answer = serve.invoke("get_log_directory");        // {"ok":true,"value":...}
//   auto events = serve.open_events();                       // open on return
//   serve.invoke("start_scan", {{"options", nullptr}});
//   auto finished = events->wait_for("scan-finished");       // std::optional<ServeEvent>
//   int status = serve.stop();                               // SIGTERM; exit status
//
// The binary comes from the environment variable PELLACOR_SERVE_BIN (CMake sets it for
// every test), else from the test program's own folder. The child gets the test's environment with
// HOME, the XDG folders and PELLACOR_SERVE_TOKEN replaced, plus Options::env (a name written
// "-NAME" removes NAME). Everything it prints after its address line is collected (output()). The
// destructor stops it if it still runs. Only the process started here is ever signalled, by its
// pid.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "util/json.hpp"

namespace pt::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
  int status = 0;  // 0 when the request could not be sent
  std::string body;
  std::string content_type;
  Headers headers;  // as received (the body is decoded)
};

struct ServeEvent {
  std::string name;
  Json payload;
};

// An open GET /api/events stream; events are collected on a background thread.
class ServeEventStream {
 public:
  ~ServeEventStream();
  // The next event not yet taken, waiting up to `timeout`.
  std::optional<ServeEvent> next(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Takes events until one named `name` arrives (the skipped ones stay in seen()).
  std::optional<ServeEvent> wait_for(const std::string& name,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Every event received so far, taken or not, in arrival order.
  std::vector<ServeEvent> seen() const;

 private:
  friend class ServeProcess;
  struct State;
  std::shared_ptr<State> state_;
  std::thread reader_;
};

class ServeProcess {
 public:
  struct Options {
    std::string home;               // HOME; XDG_DATA_HOME, _CONFIG_, _CACHE_, _STATE_ under it
    std::string system_root;        // --system-root when not empty
    std::vector<std::string> args;  // further command-line arguments
    Headers env;                    // extra variables, set last (may override the above)
    // PELLACOR_SERVE_TOKEN; empty removes the variable, so the server makes one up.
    std::string token = "test-token-0123456789abcdef";
  };

  explicit ServeProcess(Options options);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  int port() const { return port_; }
  // The server's process id (to read its memory use, never to signal it from a test).
  pid_t pid() const { return pid_; }
  // The token the server uses (from its address line).
  const std::string& token() const { return token_; }
  // The address line exactly as printed.
  const std::string& url() const { return url_; }

  // POST /api/invoke/<command> with the arguments as body; answers the parsed body.
  Json invoke(const std::string& command, const Json& args = Json::object());
  // The same with a body of your own (may be anything, even not JSON).
  Json invoke_text(const std::string& command, const std::string& body);
  // Any request. The token is sent unless `with_token` is false; `headers` are added
  // (a "Host" or "Authorization" given here replaces the default one).
  HttpAnswer request(const std::string& method, const std::string& path,
                     const std::string& body = "", const Headers& headers = {},
                     bool with_token = true);
  // Opens the event stream; returns once the server said it is open (that first event,
  // "stream-open", is taken; seen() still holds it).
  std::unique_ptr<ServeEventStream> open_events();

  // Sends `signal` (SIGTERM by default) and waits; answers the exit status, or
  // 128 + the signal number when the server died of a signal.
  int stop(int signal_number = 15);
  bool running() const { return pid_ > 0; }
  // What the server printed to standard output after its address line (log echoes).
  std::string output() const;

 private:
  Options options_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string url_;
  std::string token_;
  int stdout_fd_ = -1;
  std::thread drain_;
  mutable std::mutex output_mutex_;
  std::string output_;
};

// Runs the server binary with `args` and `env` added to the test's environment, to its
// end; answers {exit status, standard error}. For start-up refusals.
std::pair<int, std::string> run_serve_to_end(const std::vector<std::string>& args,
                                             const Headers& env);

}  // namespace pt::test
