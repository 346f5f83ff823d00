// pellacor-tarnel-serve: the same core as the window, serving the embedded page and
// the command bridge on loopback so the interface runs in any browser.
//
//   pellacor-tarnel-serve [--port N] [--system-root DIR]
//                         [--test-connect-to HOST:PORT:127.0.0.1:PORT]
//
// Prints one line, http://127.0.0.1:PORT/#token=TOKEN, then serves until SIGINT or
// SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/serve/serve_options.hpp"
#include "shell/serve/serve_server.hpp"

int main(int argc, char** argv) {
  auto options = pt::parse_serve_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "pellacor-tarnel-serve: %s\n", options.error().c_str());
    return 2;
  }
  // Signals are taken by a waiting thread, so stopping the server happens outside a
  // signal handler.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int status = pt::run_serve(*options, set);
  std::fflush(nullptr);
  // Running jobs are not awaited (they die with the process).
  _exit(status);
}
