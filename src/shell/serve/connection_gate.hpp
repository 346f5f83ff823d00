#pragma once
// Accepts the server's connections and holds each one, without a thread, until its
// request head (and a body of at most ServeLimits::gathered_body_bytes) has arrived;
// only then does a worker thread take it. Heads that are too slow or too large, that
// announce a body over the limit, or a body without a length (chunked, or none given)
// are answered (408, 431, 413, 411, 400) from here and closed, and so is a request that
// finds as many others already queued for a worker (503).
// When too many connections wait, the one waiting longest is dropped.
#include <chrono>
#include <functional>
#include <string>

#include "shell/serve/serve_limits.hpp"

namespace pt {

struct ReadyConnection {
  int fd = -1;           // non-blocking; closed by the gate once the worker returns
  std::string received;  // every byte read so far, the whole head included
  std::chrono::steady_clock::time_point body_deadline;
};

// Runs on a worker thread of its own.
using ConnectionWorker = std::function<void(ReadyConnection)>;

// What the head says about the body that follows it.
struct HeadFacts {
  bool valid = true;
  bool chunked = false;
  bool expects_continue = false;  // the client sends the body only after "100 Continue"
  bool has_length = false;
  std::size_t content_length = 0;
  // POST, PUT or PATCH: a body follows, and without a length it would run to the end of
  // the connection.
  bool method_has_body = false;
};
// Reads the method, Content-Length (case-insensitive, digits only, one value),
// Transfer-Encoding and Expect from a complete request head.
HeadFacts read_head_facts(std::string_view head);

// Serves `listen_fd` (a listening socket) for good; answers only when the gate cannot
// run (its error text).
std::string run_connection_gate(int listen_fd, const ServeLimits& limits, ConnectionWorker worker);

}  // namespace pt
