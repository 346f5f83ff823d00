#include "shell/serve/serve_server.hpp"

#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>

#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"
#include "shell/embedded_file.hpp"
#include "shell/event_hub.hpp"
#include "shell/fallback_page.hpp"
#include "shell/mime_types.hpp"
#include "shell/request_gate.hpp"
#include "shell/serial_executor.hpp"

namespace pt {
namespace {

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
  // In-place commands run here one at a time, in arrival order, as on the window's
  // main thread; spawned ones go on to the blocking pool.
  SerialExecutor main_thread;

  httplib::Server server;
  // Event streams and long spawned commands each hold a connection thread.
  server.new_task_queue = [] { return new httplib::ThreadPool(96); };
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

  server.Get("/api/events", [&](const httplib::Request&, httplib::Response& res) {
    auto sub = hub->subscribe();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub](std::size_t, httplib::DataSink& sink) {
          auto event = sub->next(std::chrono::milliseconds(15000));
          std::string chunk = event ? sse_event_text(*event) : std::string(": keep-alive\n\n");
          return sink.write(chunk.data(), chunk.size());
        },
        [hub, sub](bool) { hub->unsubscribe(sub); });
  });

  server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    if (path.empty()) path = "index.html";
    std::optional<std::string_view> bytes;
    if (path.rfind("api/", 0) != 0) bytes = find_embedded(embedded_ui_files(), path);
    if (!bytes && path == "index.html") bytes = fallback_index_html();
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
  if (!server.listen_after_bind()) {
    std::fprintf(stderr, "pellacor-tarnel-serve: the server stopped\n");
    return 1;
  }
  return 0;
}

}  // namespace pt
