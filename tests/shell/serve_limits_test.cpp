// The server under hostile clients on loopback: idle and slow connections, many event
// streams and huge bodies never keep a normal call from being answered, and memory
// stays flat. Every loop is bounded in count and time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "support/proc_status.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using test::ServeProcess;
using Clock = std::chrono::steady_clock;

// A normal call must be answered well within this, whatever else is going on. The
// attacks delayed it by tens of seconds, or for good.
constexpr auto kCallBound = std::chrono::milliseconds(2000);

// Talks to the server over raw loopback connections, because these tests need requests that an
// ordinary client would not send, such as half a head or a body that never comes. Socket owns one
// connection, head() builds the start of an authorized request, and has_status_line() or
// has_whole_answer() tells read_until() when to stop. The tests put a load on the server and then
// use expect_calls_answered() to show that timed_call() still gets its 200 in time. A connection
// stays open as long as its Socket lives, so keeping them in a vector keeps up the load.
class Socket {
 public:
  explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // A failure of socket() or connect() is not reported here; it only leaves connected() false,
    // which callers check.
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // std::vector<Socket> moves its elements as it grows and cannot copy them. The source is left
  // with -1, so its destructor closes nothing and the connection survives the move.
  Socket(Socket&& o) noexcept
      : fd_(std::exchange(o.fd_, -1)),
        connected_(o.connected_),
        closed_by_server_(o.closed_by_server_) {}
  Socket(const Socket&) = delete;

  bool connected() const { return connected_; }
  // Repeats partial writes until all the bytes are handed over. False means that the socket did
  // not become writable within 5 seconds or that a write failed, and part of the bytes may have
  // gone out by then.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      // Writing to a connection the server has closed would raise SIGPIPE and end the test
      // process. With MSG_NOSIGNAL it is an ordinary error, which several tests expect.
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Reads until `done(received)` holds, the server closes, or `limit` passes.
  std::string read_until(std::chrono::milliseconds limit,
                         const std::function<bool(const std::string&)>& done) {
    std::string received;
    auto deadline = Clock::now() + limit;
    char buf[16384];
    // The condition sees everything received so far, so an end mark split across two reads is
    // still found.
    while (!done(received)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd p{fd_, POLLIN, 0};
      // The wait shrinks each round, so a server that sends a byte now and then cannot stretch the
      // total past the limit. What has arrived is returned even on a timeout, so callers must
      // check it.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative value an error such as a reset. Both are
      // remembered for closed_by_server().
      if (n <= 0) {
        closed_by_server_ = true;
        break;
      }
      received.append(buf, static_cast<std::size_t>(n));
    }
    return received;
  }
  // Whether the server has closed the connection (without waiting).
  bool closed_by_server() {
    if (closed_by_server_) return true;
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      // Unread bytes come before the close in the stream, so they are read and dropped until
      // recv() shows 0 or has nothing more. A later read_until() will not see them.
      if (n > 0) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_by_server_ = true;
      return closed_by_server_;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_by_server_ = false;
};

int status_of(const std::string& answer) {
  // "HTTP/1.1 " is 9 characters long, so the status is at 9 to 11: "HTTP/1.1 503" gives 503. An
  // empty or cut answer gives 0, which matches no status expected here.
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
  return std::atoi(answer.substr(9, 3).c_str());
}

// Used for event streams, which stay open and so have no end to wait for.
bool has_status_line(const std::string& s) {
  return s.find("\r\n") != std::string::npos;
}

// A whole answer with a Content-Length body.
bool has_whole_answer(const std::string& s) {
  auto end = s.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  auto at = s.find("Content-Length: ");
  // Without the field in the head, the end of the head counts as the end of the answer. A match
  // past the head belongs to the body and is ignored.
  if (at == std::string::npos || at > end) return true;
  // The body begins 4 bytes past end, after the blank line, and the number 16 past the field name.
  // With end at 60 and a length of 11, 75 bytes are needed.
  return s.size() >= end + 4 + std::stoul(s.substr(at + 16));
}

std::string head(const ServeProcess& serve, const std::string& request_line,
                 const std::string& extra = "") {
  // The head is left open after the last header line. The extra text must close it: "\r\n" alone
  // does so, and longer ones end in "\r\n\r\n" before any body.
  return request_line + "\r\nHost: 127.0.0.1:" + std::to_string(serve.port()) +
         "\r\nAuthorization: Bearer " + serve.token() + "\r\n" + extra;
}

// One normal call on a fresh connection; answers how long it took, or nothing when it
// was not answered within `limit`.
std::optional<std::chrono::milliseconds> timed_call(const ServeProcess& serve,
                                                    std::chrono::milliseconds limit = kCallBound) {
  auto start = Clock::now();
  Socket s(serve.port());
  if (!s.connected()) return std::nullopt;
  if (!s.send(head(serve, "POST /api/invoke/get_log_directory HTTP/1.1",
                   "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}")))
    return std::nullopt;
  std::string answer = s.read_until(limit, has_whole_answer);
  if (status_of(answer) != 200 || answer.find("\"ok\":true") == std::string::npos)
    return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

void expect_calls_answered(const ServeProcess& serve, int calls) {
  for (int i = 0; i < calls; ++i) {
    auto took = timed_call(serve);
    // This leaves only the helper, not the test that called it, which goes on to its next line.
    ASSERT_TRUE(took) << "call " << i << " not answered within " << kCallBound.count() << " ms";
    // The limit inside timed_call() covers only the read; this one also counts connecting and
    // sending.
    EXPECT_LT(*took, kCallBound);
  }
}

TEST(ServeLimits, IdleConnectionsNeverDelayACall) {
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  std::vector<Socket> idle;
  for (int i = 0; i < 500; ++i) {
    idle.emplace_back(serve.port());
    ASSERT_TRUE(idle.back().connected()) << i;
  }
  expect_calls_answered(serve, 5);
}

TEST(ServeLimits, SlowHeaderClientsNeverStopTheServerAndAreCutOff) {
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  std::vector<Socket> slow;
  for (int i = 0; i < 120; ++i) {
    slow.emplace_back(serve.port());
    ASSERT_TRUE(slow.back().connected()) << i;
    // No blank line follows, so the head stays unfinished, and each X sent later only lengthens
    // its last line.
    ASSERT_TRUE(slow.back().send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  // One header byte from each client every 200 ms, until the server has cut them all
  // off (their head takes too long) or 20 s have passed.
  std::atomic<bool> stop{false};
  std::atomic<int> cut{0};
  std::thread trickle([&] {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (!stop && Clock::now() < until) {
      // Counted afresh over all the clients each round. A close is remembered by its Socket, so a
      // client cut off once stays counted.
      int closed = 0;
      for (auto& s : slow) {
        if (s.closed_by_server() || !s.send("X")) ++closed;
      }
      cut = closed;
      if (closed == static_cast<int>(slow.size())) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  expect_calls_answered(serve, 5);
  // Reached even when a call above failed, since the helper's assertion returns only from the
  // helper. A std::thread destroyed without a join would end the process.
  trickle.join();
  EXPECT_EQ(cut.load(), 120);
}

TEST(ServeLimits, EventStreamsNeverUseUpTheWorkers) {
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  std::vector<Socket> streams;
  int opened = 0;
  int refused = 0;
  for (int i = 0; i < 96; ++i) {
    streams.emplace_back(serve.port());
    ASSERT_TRUE(streams.back().send(head(serve, "GET /api/events HTTP/1.1", "\r\n")));
    int status = status_of(streams.back().read_until(std::chrono::seconds(5), has_status_line));
    opened += status == 200;
    refused += status == 503;
  }
  // A client that got no status line in time counts as neither, and breaks the sum. At least one
  // 503 shows that the limit on streams was really reached.
  EXPECT_EQ(opened + refused, 96);
  EXPECT_GT(refused, 0);
  expect_calls_answered(serve, 5);

  // Clients that leave free their streams within a few seconds.
  streams.clear();
  std::vector<Socket> again;
  auto until = Clock::now() + std::chrono::seconds(10);
  // Retried because the server may need a while to notice the closed streams. Only accepted
  // connections are kept; a refused one closes at the end of its round.
  while (static_cast<int>(again.size()) < opened && Clock::now() < until) {
    Socket s(serve.port());
    s.send(head(serve, "GET /api/events HTTP/1.1", "\r\n"));
    if (status_of(s.read_until(std::chrono::seconds(5), has_status_line)) == 200)
      again.push_back(std::move(s));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(static_cast<int>(again.size()), opened);
}

TEST(ServeLimits, OversizedRequestsAreRefusedAndLargeOnesStillServed) {
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  const std::string invoke = "POST /api/invoke/get_log_directory HTTP/1.1";
  std::string chunked_body;
  // Chunk sizes are hexadecimal, so "100000" announces 0x100000 bytes, which is 1 MiB, and the
  // five chunks carry 5 MiB.
  for (int i = 0; i < 5; ++i) chunked_body += "100000\r\n" + std::string(0x100000, ' ') + "\r\n";
  chunked_body += "0\r\n\r\n";
  // 3 MiB of padding and 10 characters around it, 3145738 bytes in all, against the 5242880 that
  // the first case announces and has refused.
  std::string padded = "{\"pad\":\"" + std::string(3 * 1024 * 1024, 'a') + "\"}";
  // The first case sends no body at all, so its 413 must come from the announced length alone.
  struct Case {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"body over the limit", head(serve, invoke, "Content-Length: 5242880\r\n\r\n"), 413},
      // cpp-httplib would read a body without a length to its end, however long.
      {"chunked body", head(serve, invoke, "Transfer-Encoding: chunked\r\n\r\n") + chunked_body,
       411},
      {"body without a length", head(serve, invoke, "\r\n") + std::string(100000, ' '), 411},
      {"huge head", head(serve, invoke, "X-Pad: " + std::string(20000, 'p') + "\r\n\r\n"), 431},
      {"unreadable length", head(serve, invoke, "Content-Length: 12x\r\n\r\n"), 400},
      {"a large but real body",
       head(serve, invoke, "Content-Length: " + std::to_string(padded.size()) + "\r\n\r\n") +
           padded,
       200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Socket s(serve.port());
    // The result is not checked, because the server may refuse and close while the body is still
    // on its way. The status decides.
    s.send(c.request);
    EXPECT_EQ(status_of(s.read_until(std::chrono::seconds(10), has_whole_answer)), c.status);
  }
  expect_calls_answered(serve, 1);
}

TEST(ServeLimits, MemoryStaysFlatUnderRepeatedHugeBodies) {
  test::TempHome home;
  ServeProcess serve({.home = home.home()});
  // Calls made before the first reading put what the server allocates for its first requests into
  // the baseline.
  expect_calls_answered(serve, 3);
  std::uint64_t idle = test::proc_status_kib(serve.pid(), "VmRSS");
  ASSERT_GT(idle, 0u);

  const std::size_t body_size = 50u * 1024 * 1024;
  // One block of 1 MiB is sent up to 50 times per request, so the test need not hold a 50 MiB body
  // itself.
  const std::string chunk(1024 * 1024, '{');
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    Socket s(serve.port());
    ASSERT_TRUE(s.connected());
    s.send(head(serve, "POST /api/invoke/set_prefs HTTP/1.1",
                "Content-Length: " + std::to_string(body_size) + "\r\n\r\n"));
    // The server may answer and close before the whole body is sent.
    for (std::size_t sent = 0; sent < body_size && s.send(chunk); sent += chunk.size()) {
    }
    EXPECT_EQ(status_of(s.read_until(std::chrono::seconds(10), has_whole_answer)), 413);
  }
  expect_calls_answered(serve, 1);
  std::uint64_t after = test::proc_status_kib(serve.pid(), "VmRSS");
  RecordProperty("idle_rss_kib", std::to_string(idle));
  RecordProperty("rss_after_40_huge_bodies_kib", std::to_string(after));
  // The slack equals one body, while the 40 requests announce 2000 MiB together, so a server that
  // kept even two whole bodies would go past it.
  EXPECT_LT(after, idle + 50 * 1024) << "idle " << idle << " KiB, after " << after << " KiB";
}

}  // namespace
}  // namespace pt
