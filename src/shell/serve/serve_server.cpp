#include "shell/serve/serve_server.hpp"

#include <httplib.h>

#include <cstdio>
#include <future>
#include <thread>

#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"
#include "shell/embedded_file.hpp"
#include "shell/event_hub.hpp"
#include "shell/mime_types.hpp"
#include "shell/serial_executor.hpp"

namespace pt {
namespace {

struct RequestGate {
  int port = 0;
  std::string token;

  // Only this server's own page may use the API: the right Host, no foreign Origin,
  // and the bearer token.
  int check(const httplib::Request& req, bool needs_token) const {
    std::string own_ip = "127.0.0.1:" + std::to_string(port);
    std::string own_name = "localhost:" + std::to_string(port);
    std::string host = req.get_header_value("Host");
    if (host != own_ip && host != own_name) return 403;
    if (req.has_header("Origin")) {
      std::string origin = req.get_header_value("Origin");
      if (origin != "http://" + own_ip && origin != "http://" + own_name) return 403;
    }
    if (needs_token && req.get_header_value("Authorization") != "Bearer " + token) return 401;
    return 0;
  }
};

void send_error_status(httplib::Response& res, int status) {
  res.status = status;
  res.set_content(status == 401 ? "unauthorized" : "forbidden", "text/plain");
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
  Dispatcher dispatcher(context);
  SerialExecutor main_thread;

  httplib::Server server;
  // Event streams and long spawned commands each hold a connection thread.
  server.new_task_queue = [] { return new httplib::ThreadPool(96); };
  RequestGate gate;
  gate.token = options.token;

  server.Post(R"(/api/invoke/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    if (int status = gate.check(req, true)) return send_error_status(res, status);
    std::string command = req.matches[1];
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto future = promise->get_future();
    std::string body = req.body;
    main_thread.post([&dispatcher, command, body, promise] {
      dispatcher.invoke(command, body, [promise](Result<Json> outcome) {
        promise->set_value(std::move(outcome));
      });
    });
    res.set_content(answer_body(future.get()), "application/json");
  });

  server.Get("/api/events", [&](const httplib::Request& req, httplib::Response& res) {
    if (int status = gate.check(req, true)) return send_error_status(res, status);
    auto sub = hub->subscribe();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub](std::size_t, httplib::DataSink& sink) {
          auto event = sub->next(std::chrono::milliseconds(15000));
          std::string chunk = event ? "event: " + event->name + "\ndata: " + event->payload_json + "\n\n"
                                    : std::string(": keep-alive\n\n");
          return sink.write(chunk.data(), chunk.size());
        },
        [hub, sub](bool) { hub->unsubscribe(sub); });
  });

  server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    if (int status = gate.check(req, false)) return send_error_status(res, status);
    std::string path = req.matches[1];
    if (path.empty()) path = "index.html";
    auto bytes = find_embedded(embedded_ui_files(), path);
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::string(*bytes), std::string(mime_type_for(path)));
  });

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) {
      std::fprintf(stderr, "pellacor-tarnel-serve: cannot listen on 127.0.0.1\n");
      return 1;
    }
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "pellacor-tarnel-serve: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  gate.port = port;

  std::thread stopper([&server, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.stop();
  });
  stopper.detach();

  std::printf("http://127.0.0.1:%d/#token=%s\n", port, options.token.c_str());
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}

}  // namespace pt
