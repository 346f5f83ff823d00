#include "ai/ollama_request_address.hpp"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "util/text.hpp"

namespace pt {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

std::string part(CURLU* url, CURLUPart which, unsigned flags) {
  char* raw = nullptr;
  if (curl_url_get(url, which, &raw, flags) != CURLUE_OK || !raw) return "";
  std::unique_ptr<char, TextDeleter> owned(raw);
  return raw;
}

}  // namespace

Status check_ollama_request_address(std::string_view url) {
  const Status refused = fail("Ollama 请求只允许发往 localhost/127.0.0.1:11434");
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return refused;
  std::string text(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return refused;
  std::string scheme = ascii_lower(part(parsed.get(), CURLUPART_SCHEME, 0));
  std::string host = ascii_lower(part(parsed.get(), CURLUPART_HOST, 0));
  std::string port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme != "http" || (host != "localhost" && host != "127.0.0.1") || port != "11434")
    return refused;
  return {};
}

}  // namespace pt
