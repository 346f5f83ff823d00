#pragma once
// A fake language-model provider for tests: an HTTP server on 127.0.0.1 (an ephemeral
// port) on its own thread. It records every request and answers each route from a
// script: a body with its status and headers, after a delay, dripped in pieces, far too
// long, redirected elsewhere, or cut off after the headers. Routes not scripted answer
// 404. Canned bodies speak the OpenAI-compatible, Anthropic, Gemini and Ollama shapes.
//
//   test::FakeAiProvider fake;
//   fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply("{\"message\":\"OK\"}")});
//   AiProviderConfig p{"openai", "OpenAI", fake.url("/v1"), "sk-test-key-1234", "gpt"};
//   ... send ...
//   auto request = fake.only("/v1/chat/completions");   // the one request on that path
//
// The fixed Ollama address reaches the fake through HttpTestRoutes::connect_to with the
// entry ollama_connect_to(), or pellacor-tarnel-serve's --test-connect-to.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pt::test {

struct FakeReply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Location", "/v2"}
  std::chrono::milliseconds delay{0};                        // before anything is sent
  // Dripped: the body goes out in pieces of `drip_bytes`, one every `drip_every`.
  std::chrono::milliseconds drip_every{0};
  std::size_t drip_bytes = 1;
  // Far too long: `body` repeated until this many bytes went out (no length announced).
  std::size_t repeat_to_bytes = 0;
  // The headers go out, then the connection is closed without any body.
  bool close_after_headers = false;
};

struct RecordedRequest {
  std::string method;
  std::string path;   // as sent (not decoded)
  std::string query;  // the raw text after "?", "" when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first value of a header, names compared without case; nullopt when absent.
  std::optional<std::string> header(const std::string& name) const;
};

// A certificate and its key (PEM files) for a fake that speaks TLS.
struct TlsFiles {
  std::string certificate;
  std::string key;
};

class FakeAiProvider {
 public:
  // Plain HTTP, or HTTPS with `tls`.
  explicit FakeAiProvider(const TlsFiles& tls = {});
  ~FakeAiProvider();
  FakeAiProvider(const FakeAiProvider&) = delete;
  FakeAiProvider& operator=(const FakeAiProvider&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}{path}" ("https" with TLS).
  std::string url(const std::string& path = "") const;
  // The CONNECT_TO entry that sends localhost:11434 here.
  std::string ollama_connect_to() const;

  void on(const std::string& method, const std::string& path, FakeReply reply);

  std::vector<RecordedRequest> requests() const;
  std::size_t count(const std::string& path) const;
  // The single request on `path`; fails the test when there is not exactly one.
  RecordedRequest only(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string scheme_ = "http";
};

// A port nothing listens on (bound, then closed).
int closed_port();

// Canned success bodies.
std::string openai_reply(const std::string& content, const std::string& finish = "stop");
std::string anthropic_reply(const std::string& text);
std::string gemini_reply(const std::string& text);
std::string ollama_version_body();
std::string ollama_tags_body(const std::string& models_json);

}  // namespace pt::test
