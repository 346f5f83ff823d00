/*
 * Takes a URL apart with libcurl and compares its scheme, host and port with the one local server.
 * Each failure on the way, from an absent library to a text that does not parse, ends in the same
 * refusal, so success is reached only by passing the final comparison.
 */
#include "ai/ollama_request_address.hpp"

#include <memory>
#include <string>

#include "ai/http/curl_api.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Carries the function table because the handle must be released through the same loaded libcurl
// that made it; the table has to outlive the pointer.
struct UrlDeleter {
  const CurlApi* curl = nullptr;
  void operator()(CURLU* u) const { curl->url_cleanup(u); }
};
struct TextDeleter {
  const CurlApi* curl = nullptr;
  void operator()(char* p) const { curl->free(p); }
};

// A part that is absent or cannot be read comes back as "", which equals none of the values
// compared below and so leads to refusal.
std::string part(const CurlApi& curl, CURLU* url, CURLUPart which, unsigned flags) {
  char* raw = nullptr;
  if (curl.url_get(url, which, &raw, flags) != CURLUE_OK || !raw) return "";
  std::unique_ptr<char, TextDeleter> owned(raw, TextDeleter{&curl});
  return raw;
}

}  // namespace

Status check_ollama_request_address(std::string_view url) {
  const Status refused = fail("Ollama 请求只允许发往 localhost/127.0.0.1:11434");
  // Without libcurl the address cannot be checked, and no request could go out anyway.
  auto api = curl_api();
  if (!api) return refused;
  const CurlApi& curl = **api;
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl.url(), UrlDeleter{&curl});
  if (!parsed) return refused;
  std::string text(url);
  if (curl.url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return refused;
  std::string scheme = ascii_lower(part(curl, parsed.get(), CURLUPART_SCHEME, 0));
  std::string host = ascii_lower(part(curl, parsed.get(), CURLUPART_HOST, 0));
  std::string port = part(curl, parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme != "http" || (host != "localhost" && host != "127.0.0.1") || port != "11434")
    return refused;
  return {};
}

}  // namespace pt
