#pragma once
// The bounds that keep the loopback server answering whatever its clients do. A
// connection holds no thread until its request head (and a small body) has arrived,
// so idle and slow clients cost a socket each, never a worker.
#include <chrono>
#include <cstddef>

namespace pt {

struct ServeLimits {
  // From the accept to the end of the request head (and of a body gathered with it).
  std::chrono::milliseconds head_deadline{10000};
  // From the hand-over to a worker to the end of a larger body.
  std::chrono::milliseconds body_deadline{30000};
  // Each send of an answer may wait this long for the client to take bytes.
  std::chrono::milliseconds write_timeout{5000};
  // A request line and headers together.
  std::size_t max_head_bytes = 16 * 1024;
  // Larger bodies are answered 413 unread: the largest real command argument (the
  // preferences with long lists) is far below it.
  std::size_t max_body_bytes = 4 * 1024 * 1024;
  // Bodies up to this size are gathered before a worker is taken.
  std::size_t gathered_body_bytes = 64 * 1024;
  // Connections still sending their head; past it the oldest is dropped.
  std::size_t max_waiting_connections = 1024;
  // Requests being served at once (each on its own thread).
  std::size_t max_workers = 128;
  // Open GET /api/events streams; more are answered 503, so they never hold the workers
  // that /api/invoke needs.
  std::size_t max_event_streams = 32;
  // A refused connection is read and discarded this long, so the client sees the answer.
  std::chrono::milliseconds drain_time{3000};
};

}  // namespace pt
