/*
 * Starts a server on a port chosen by the system, learns that port from the first line it prints,
 * and then sends it commands over HTTP with a fixed bearer token. The constructor returns after
 * that line has been read, so invoke() can be used at once. The destructor ends the process and
 * waits for it before closing the pipe.
 */
#include "support/serve_child.hpp"

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace pt::test {
namespace {

constexpr const char* kToken = "prefs-test-token-0123456789abcdef";

}  // namespace

ServeChild::ServeChild(const std::string& home, const std::vector<std::string>& extra_env) {
  const char* bin = std::getenv("PELLACOR_SERVE_BIN");
  if (!bin) throw std::runtime_error("PELLACOR_SERVE_BIN is not set");
  // The environment and argument arrays are completed before fork(), leaving the child just
  // descriptor calls and exec, which stay valid even if the test has other threads.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // Names are compared up to and including '=', so an extra "PATH=/x" replaces "PATH=/bin" but
    // leaves "PATHEXT=y" alone.
    for (const auto& x : extra_env)
      replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced && !entry.starts_with("HOME=") && !entry.starts_with("PELLACOR_SERVE_TOKEN="))
      env.push_back(entry);
  }
  env.push_back("HOME=" + home);
  env.push_back(std::string("PELLACOR_SERVE_TOKEN=") + kToken);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  // These pointers refer to the strings inside `env`, which must not change from here until the
  // exec.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = bin;
  char* argv[] = {program.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};

  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string line;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  // Further output (log echoes) goes nowhere; the pipe stays open so writes succeed.
  out_fd_ = fds[0];
  auto colon = line.rfind(':');
  auto slash = line.find('/', colon);
  if (colon == std::string::npos || slash == std::string::npos)
    throw std::runtime_error("unexpected first line: " + line);
  port_ = std::stoi(line.substr(colon + 1, slash - colon - 1));
}

ServeChild::~ServeChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
}

Json ServeChild::invoke_text(const std::string& command, const std::string& body) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  auto res =
      client.Post(("/api/invoke/" + command).c_str(),
                  {{"Authorization", std::string("Bearer ") + kToken}}, body, "application/json");
  // A failed request becomes an ordinary error answer instead of an exception, so callers see it
  // through "ok".
  if (!res || res->status != 200) return Json{{"ok", false}, {"error", "<no answer>"}};
  return *parse_json_text(res->body);
}

Json ServeChild::invoke(const std::string& command, const Json& args) {
  return invoke_text(command, to_compact(args));
}

}  // namespace pt::test
