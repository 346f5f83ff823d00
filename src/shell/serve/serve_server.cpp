#include "shell/serve/serve_server.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"
#include "shell/default_save_folder.hpp"
#include "shell/event_hub.hpp"
#include "shell/page_file_answer.hpp"
#include "shell/request_gate.hpp"
#include "shell/serial_executor.hpp"
#include "shell/serve/connection_gate.hpp"
#include "shell/serve/gated_stream.hpp"
#include "shell/serve/serve_limits.hpp"
#include "util/embedded_file.hpp"

namespace pt {
namespace {

// cpp-httplib parses and answers the requests; the connections are the gate's.
class BridgeServer : public httplib::Server {
 public:
  // Serves the one request on `stream`, answered with "Connection: close".
  void serve(httplib::Stream& stream) {
    bool closed = false;
    process_request(stream, true, closed, nullptr);
  }
  // cpp-httplib ends streamed answers once it holds no listening socket.
  void set_listening_socket(int fd) { svr_sock_ = fd; }
};

// A loopback listening socket; port 0 picks a free one. Answers the socket and port.
std::optional<std::pair<int, int>> listen_on_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return std::make_pair(fd, static_cast<int>(ntohs(addr.sin_port)));
}

// Waiting connections each hold a descriptor: room for the gate's limit and the rest.
void raise_descriptor_limit(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min<rlim_t>(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::string answer_body(const Result<Json>& outcome) {
  Json body = Json::object();
  if (outcome) {
    body["ok"] = true;
    body["value"] = *outcome;
  } else {
    body["ok"] = false;
    body["error"] = outcome.error();
  }
  return to_compact(body);
}

}  // namespace

int run_serve(const ServeOptions& options, const sigset_t& stop_signals) {
  auto hub = std::make_shared<EventHub>();
  AppContext context = make_app_context(SystemRoots(options.system_root), hub);
  context.http_routes.connect_to = options.test_connect_to;
  Dispatcher dispatcher(context);
  // In-place commands run here one at a time, in arrival order, as on the window's
  // main thread; spawned ones go on to the blocking pool.
  SerialExecutor main_thread;

  const ServeLimits limits;
  BridgeServer server;
  server.set_payload_max_length(limits.max_body_bytes);
  RequestGate gate;
  gate.token = options.token;

  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string> origin;
    if (req.has_header("Origin")) origin = req.get_header_value("Origin");
    int status = gate.check(GateRequest{req.get_header_value("Host"), origin, req.path,
                                        req.get_header_value("Authorization")});
    if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
    res.status = status;
    res.set_content(status == 401 ? "unauthorized" : "forbidden", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post(R"(/api/invoke/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    std::string command = req.matches[1];
    Result<Json> outcome = fail("");
    if (command == "plugin:version") {
      // The window's facility, answered here too so the page can ask either way.
      outcome = Json(kAppVersion);
    } else if (command == "plugin:dialog_default_folder") {
      // The page's own save dialog places a bare file name here.
      auto folder = default_save_folder();
      outcome = folder ? Result<Json>(Json(*folder)) : fail("no home folder");
    } else {
      auto promise = std::make_shared<std::promise<Result<Json>>>();
      auto future = promise->get_future();
      main_thread.post([&dispatcher, command, body = req.body, promise] {
        dispatcher.invoke(command, body, [promise](Result<Json> answer) {
          promise->set_value(std::move(answer));
        });
      });
      outcome = future.get();
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer_body(outcome), "application/json");
  });

  // Each open stream holds a worker; past the limit a stream is refused, so the workers
  // /api/invoke needs stay free.
  auto open_streams = std::make_shared<std::atomic<std::size_t>>(0);
  server.Get("/api/events", [&, open_streams](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    if (open_streams->fetch_add(1) >= limits.max_event_streams) {
      open_streams->fetch_sub(1);
      res.status = 503;
      res.set_content("too many event streams", "text/plain");
      return;
    }
    auto sub = hub->subscribe();
    auto told_open = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub, told_open](std::size_t, httplib::DataSink& sink) {
          // The first chunk says the stream is open. The subscription above is already
          // registered, so every event emitted once the page has read it is sent here.
          if (!*told_open) {
            *told_open = true;
            std::string open = sse_event_text(stream_open_event());
            return sink.write(open.data(), open.size());
          }
          // Short waits, so a client that left frees its stream within a second.
          std::optional<QueuedEvent> event;
          for (int second = 0; second < 15 && !event; ++second) {
            event = sub->next(std::chrono::milliseconds(1000));
            if (!event && !sink.is_writable()) return false;
          }
          std::string chunk = event ? sse_event_text(*event) : std::string(": keep-alive\n\n");
          return sink.write(chunk.data(), chunk.size());
        },
        [hub, sub, open_streams](bool) {
          hub->unsubscribe(sub);
          open_streams->fetch_sub(1);
        });
  });

  server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    PageFileAnswer page = answer_page_file(embedded_ui_files(), req.matches[1],
                                           req.get_header_value("Accept-Encoding"),
                                           req.get_header_value("If-None-Match"));
    if (page.status == 404) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.status = page.status;
    res.set_header("Cache-Control", page.cache_control);
    res.set_header("ETag", page.etag);
    if (page.vary_encoding) res.set_header("Vary", "Accept-Encoding");
    if (page.status == 304) return;
    if (!page.content_encoding.empty()) res.set_header("Content-Encoding", page.content_encoding);
    // A provider of known length is sent as it is: the stored form is never compressed
    // again, nor copied.
    std::string_view bytes = page.bytes;
    if (bytes.empty()) {
      res.set_content("", page.content_type);
      return;
    }
    res.set_content_provider(
        bytes.size(), page.content_type,
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
        });
  });

  auto listening = listen_on_loopback(options.port);
  if (!listening) {
    if (options.port == 0)
      std::fprintf(stderr, "pellacor-tarnel-serve: cannot listen on 127.0.0.1\n");
    else
      std::fprintf(stderr, "pellacor-tarnel-serve: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }
  auto [listen_fd, port] = *listening;
  server.set_listening_socket(listen_fd);
  raise_descriptor_limit(limits.max_waiting_connections + limits.max_workers + 256);
  gate.port = port;

  // Open event streams and running jobs are not awaited: after the signal the process
  // ends at once, as the window does when it quits.
  std::thread stopper([stop_signals] {
    int sig = 0;
    while (sigwait(&stop_signals, &sig) != 0) {
    }
    std::fflush(nullptr);
    _exit(0);
  });
  stopper.detach();

  std::printf("http://127.0.0.1:%d/#token=%s\n", port, options.token.c_str());
  std::fflush(stdout);
  std::string stopped = run_connection_gate(listen_fd, limits, [&](ReadyConnection c) {
    GatedStream stream(c.fd, std::move(c.received), c.body_deadline, limits.write_timeout);
    server.serve(stream);
  });
  std::fprintf(stderr, "pellacor-tarnel-serve: the server stopped: %s\n", stopped.c_str());
  return 1;
}

}  // namespace pt
