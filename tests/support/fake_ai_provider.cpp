#include "support/fake_ai_provider.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "util/json.hpp"
#include "util/text.hpp"

namespace pt::test {

struct FakeAiProvider::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable stop_cv;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, FakeReply> routes;
  std::vector<RecordedRequest> recorded;

  // Waits, but wakes at once when the fake is being destroyed; false then.
  bool wait(std::chrono::milliseconds span) {
    std::unique_lock lock(mutex);
    return !stop_cv.wait_for(lock, span, [this] { return stopping; });
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    std::string target = req.target.empty() ? req.path : req.target;
    auto q = target.find('?');
    r.path = target.substr(0, q);
    r.query = q == std::string::npos ? "" : target.substr(q + 1);
    for (const auto& [name, value] : req.headers) r.headers.emplace_back(name, value);
    r.body = req.body;
    FakeReply reply;
    bool scripted = false;
    {
      std::lock_guard lock(mutex);
      recorded.push_back(r);
      if (auto it = routes.find({r.method, r.path}); it != routes.end()) {
        reply = it->second;
        scripted = true;
      }
    }
    if (!scripted) {
      res.status = 404;
      return;
    }
    if (reply.delay.count() > 0 && !wait(reply.delay)) return;
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.close_after_headers) {
      res.set_chunked_content_provider(reply.content_type,
                                       [](std::size_t, httplib::DataSink&) { return false; });
    } else if (reply.drip_every.count() > 0) {
      auto sent = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider(
          reply.content_type, [this, reply, sent](std::size_t, httplib::DataSink& sink) {
            if (*sent >= reply.body.size()) {
              sink.done();
              return true;
            }
            if (*sent > 0 && !wait(reply.drip_every)) return false;
            std::size_t n = std::min(reply.drip_bytes, reply.body.size() - *sent);
            if (!sink.write(reply.body.data() + *sent, n)) return false;
            *sent += n;
            return true;
          });
    } else if (reply.repeat_to_bytes > 0) {
      auto sent = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider(reply.content_type,
                                       [reply, sent](std::size_t, httplib::DataSink& sink) {
                                         if (*sent >= reply.repeat_to_bytes) {
                                           sink.done();
                                           return true;
                                         }
                                         if (!sink.write(reply.body.data(), reply.body.size()))
                                           return false;
                                         *sent += reply.body.size();
                                         return true;
                                       });
    } else {
      res.set_content(reply.body, reply.content_type);
    }
  }
};

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (ascii_lower(n) == ascii_lower(name)) return v;
  return std::nullopt;
}

FakeAiProvider::FakeAiProvider(const TlsFiles& tls) : impl_(std::make_unique<Impl>()) {
  if (tls.certificate.empty()) {
    impl_->server = std::make_unique<httplib::Server>();
  } else {
    impl_->server = std::make_unique<httplib::SSLServer>(tls.certificate.c_str(), tls.key.c_str());
    if (!impl_->server->is_valid())
      throw std::runtime_error("the fake provider's TLS files do not load");
    scheme_ = "https";
  }
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    impl_->answer(req, res);
  };
  impl_->server->Get(".*", handler);
  impl_->server->Post(".*", handler);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake provider could not bind a port");
  impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
  // stop() only reaches a server that already runs.
  while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAiProvider::~FakeAiProvider() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stop_cv.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeAiProvider::url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string FakeAiProvider::ollama_connect_to() const {
  return "localhost:11434:127.0.0.1:" + std::to_string(port_);
}

void FakeAiProvider::on(const std::string& method, const std::string& path, FakeReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(reply);
}

std::vector<RecordedRequest> FakeAiProvider::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

std::size_t FakeAiProvider::count(const std::string& path) const {
  std::size_t n = 0;
  for (const auto& r : requests()) n += r.path == path;
  return n;
}

RecordedRequest FakeAiProvider::only(const std::string& path) const {
  std::vector<RecordedRequest> found;
  for (auto& r : requests())
    if (r.path == path) found.push_back(std::move(r));
  EXPECT_EQ(found.size(), 1u) << "requests on " << path;
  return found.empty() ? RecordedRequest{} : found.front();
}

int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

std::string openai_reply(const std::string& content, const std::string& finish) {
  Json choice = {{"message", {{"role", "assistant"}, {"content", content}}},
                 {"finish_reason", finish}};
  return to_compact(Json{{"choices", Json::array({choice})}});
}

std::string anthropic_reply(const std::string& text) {
  Json block = {{"type", "text"}, {"text", text}};
  return to_compact(Json{{"content", Json::array({block})}});
}

std::string gemini_reply(const std::string& text) {
  Json part = {{"text", text}};
  Json candidate = {{"content", {{"parts", Json::array({part})}, {"role", "model"}}}};
  return to_compact(Json{{"candidates", Json::array({candidate})}});
}

std::string ollama_version_body() {
  return R"({"version":"0.5.7"})";
}

std::string ollama_tags_body(const std::string& models_json) {
  return "{\"models\":" + models_json + "}";
}

}  // namespace pt::test
