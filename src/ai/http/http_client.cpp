#include "ai/http/http_client.hpp"

#include <cctype>

#include "ai/http/curl_api.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Loopback never goes through a proxy taken from the environment.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";

struct SlistDeleter {
  const CurlApi* curl = nullptr;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool append(Slist& list, const std::string& line) {
  curl_slist* grown = list.get_deleter().curl->slist_append(list.get(), line.c_str());
  if (!grown) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

// What the callbacks of one exchange share.
struct Exchange {
  const HttpRequest* request = nullptr;
  HttpResponse response;
  bool headers_done = false;
  bool over_cap = false;
  bool stopped_after_headers = false;
  std::string content_type;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new status line: an interim 1xx answer or the final one.
    ex->content_type.clear();
    auto blank = line.find(' ');
    long code = 0;
    if (blank != std::string_view::npos)
      for (std::size_t i = blank + 1; i < line.size() && std::isdigit((unsigned char)line[i]); ++i)
        code = code * 10 + (line[i] - '0');
    ex->response.status = code;
  } else if (line == "\r\n" || line == "\n") {
    if (ex->response.status >= 200) ex->headers_done = true;
  } else {
    auto colon = line.find(':');
    if (colon != std::string_view::npos && ascii_lower(line.substr(0, colon)) == "content-type") {
      ex->content_type = trim_white_space(line.substr(colon + 1));
    }
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::size_t n = size * count;
  if (!ex->request->read_body) {
    ex->stopped_after_headers = true;
    return n == 0 ? 1 : 0;  // any value other than n ends the transfer
  }
  if (ex->response.body.size() + n > ex->request->max_body_bytes) {
    ex->over_cap = true;
    return n == 0 ? 1 : 0;
  }
  ex->response.body.append(data, n);
  return n;
}

bool is_token_char(unsigned char c) {
  if (std::isalnum(c)) return true;
  for (char t : std::string_view("!#$%&'*+-.^_`|~"))
    if (c == static_cast<unsigned char>(t)) return true;
  return false;
}

}  // namespace

bool is_valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!is_token_char(c)) return false;
  return true;
}

bool is_valid_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

struct HttpClient::Handle {
  explicit Handle(const CurlApi* api) : api(api), connect_to(nullptr, SlistDeleter{api}) {}
  const CurlApi* api;
  CURL* curl = nullptr;
  Slist connect_to;
  ~Handle() {
    if (curl) api->easy_cleanup(curl);
  }
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> make_http_client(std::chrono::milliseconds timeout,
                                    const HttpTestRoutes& routes) {
  auto api = curl_api();
  if (!api) return fail(api.error());
  const CurlApi& curl = **api;
  auto handle = std::make_unique<HttpClient::Handle>(*api);
  handle->curl = curl.easy_init();
  if (!handle->curl) return fail(curl.easy_strerror(CURLE_FAILED_INIT));
  CURL* c = handle->curl;
  long ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLcode r) {
    if (rc == CURLE_OK) rc = r;
  };
  set(curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  set(curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, ms));
  set(curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms));
  set(curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl.easy_setopt(c, CURLOPT_NOPROXY, kNoProxy));
  set(curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
  // A proxy's own CONNECT answer must not count as the server's headers.
  set(curl.easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header));
  set(curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body));
  for (const auto& entry : routes.connect_to)
    if (!append(handle->connect_to, entry)) return fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  if (handle->connect_to) set(curl.easy_setopt(c, CURLOPT_CONNECT_TO, handle->connect_to.get()));
  if (!routes.ca_file.empty()) set(curl.easy_setopt(c, CURLOPT_CAINFO, routes.ca_file.c_str()));
  if (rc != CURLE_OK) return fail(curl.easy_strerror(rc));
  return HttpClient(std::move(handle));
}

Result<HttpResponse> HttpClient::send(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if (!is_valid_header_name(name)) return fail("invalid header name");
    if (!is_valid_header_value(value)) return fail("invalid header value");
  }
  const CurlApi& curl = *handle_->api;
  CURL* c = handle_->curl;
  Slist headers(nullptr, SlistDeleter{&curl});
  for (const auto& [name, value] : request.headers)
    if (!append(headers, name + ": " + value)) return fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  // No "Expect: 100-continue" round trip before a body.
  if (!append(headers, "Expect:")) return fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));

  Exchange ex;
  ex.request = &request;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLcode r) {
    if (rc == CURLE_OK) rc = r;
  };
  set(curl.easy_setopt(c, CURLOPT_URL, request.url.c_str()));
  set(curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()));
  set(curl.easy_setopt(c, CURLOPT_HEADERDATA, &ex));
  set(curl.easy_setopt(c, CURLOPT_WRITEDATA, &ex));
  if (request.method == "POST") {
    set(curl.easy_setopt(c, CURLOPT_POST, 1L));
    set(curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size())));
    set(curl.easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data()));
  } else {
    set(curl.easy_setopt(c, CURLOPT_HTTPGET, 1L));
  }
  if (rc != CURLE_OK) return fail(curl.easy_strerror(rc));

  rc = curl.easy_perform(c);
  // The handle keeps pointers to these; the client may be used again.
  curl.easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl.easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);

  HttpResponse& response = ex.response;
  response.content_type = ex.content_type;
  if (rc == CURLE_OK) return std::move(response);
  if (!ex.headers_done) return fail(curl.easy_strerror(rc));
  if (ex.stopped_after_headers) {
    response.body.clear();
    return std::move(response);
  }
  response.read_error = ex.over_cap ? "response body is larger than " +
                                          std::to_string(request.max_body_bytes) + " bytes"
                                    : std::string(curl.easy_strerror(rc));
  return std::move(response);
}

}  // namespace pt
