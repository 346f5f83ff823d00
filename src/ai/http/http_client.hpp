#pragma once
// The one HTTP client of the AI subsystem, over libcurl. A client is built for each
// request and owns one easy handle; nothing is shared between requests. Every exchange
// has one time-out for the whole of it (connecting, sending, headers and body), follows
// no redirect, speaks only http and https with TLS verified, never sends a loopback
// request through a proxy, refuses header texts with control characters, and stops a
// body that grows past its cap while it arrives. Failure texts come from libcurl's error
// code alone, so they never hold the address (which may carry a key).
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/http_test_routes.hpp"
#include "util/result.hpp"

namespace pt {

inline constexpr std::size_t kDefaultHttpBodyCap = 16u << 20;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  HttpHeaders headers;
  std::string body;  // sent with POST
  std::size_t max_body_bytes = kDefaultHttpBodyCap;
  // False: only the status matters; the exchange ends as soon as the headers are in.
  bool read_body = true;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // as the server sent it, "" when absent
  std::string body;          // raw bytes
  // The headers came in but the body could not be read whole (cap, time-out, cut).
  std::optional<std::string> read_error;
};

class HttpClient {
 public:
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // The response once its headers came in (the body possibly cut, see read_error), or
  // the description of why nothing came back.
  Result<HttpResponse> send(const HttpRequest& request);

 private:
  friend Result<HttpClient> make_http_client(std::chrono::milliseconds, const HttpTestRoutes&);
  struct Handle;
  explicit HttpClient(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// A client whose time-out bounds each whole exchange; the error is libcurl's description.
Result<HttpClient> make_http_client(std::chrono::milliseconds timeout,
                                    const HttpTestRoutes& routes);

// A header name is an HTTP token; a value holds no control character but tab.
bool is_valid_header_name(std::string_view name);
bool is_valid_header_value(std::string_view value);

}  // namespace pt
