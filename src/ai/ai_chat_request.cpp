/*
 * Sends one prompt to a language-model provider and hands back the raw reply body. send_ai_request
 * runs the whole path: it checks the provider, the key and, for "ollama", the finished address,
 * then sends the call through a fresh client and masks the key in what comes back. The protocol
 * kind is worked out anew from the provider entry for the address, the body and the credential
 * headers, so these agree only while the same entry is passed to all three.
 */
#include "ai/ai_chat_request.hpp"

#include <chrono>
#include <limits>

#include "ai/ai_key_redaction.hpp"
#include "ai/ai_provider_selection.hpp"
#include "ai/ai_response.hpp"
#include "ai/ollama_request_address.hpp"
#include "util/json.hpp"
#include "util/percent_encode.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

SortedJson message(std::string_view role, std::string_view content) {
  SortedJson m = SortedJson::object();
  m["content"] = std::string(content);
  m["role"] = std::string(role);
  return m;
}

// The model name as it goes into the address. "models/" is stripped because build_ai_chat_call
// writes that segment itself: " models/models/x " gives "x".
std::string gemini_model(const AiProviderConfig& provider) {
  std::string m = trim_white_space(provider.model);
  while (m.starts_with("models/")) m.erase(0, 7);
  return m;
}

// The Gemini body names no model, since that kind carries it in the address; the other kinds put
// provider.model here as stored.
SortedJson chat_body(const AiProviderConfig& provider, std::string_view prompt,
                     std::uint32_t max_tokens) {
  SortedJson body = SortedJson::object();
  switch (ai_provider_kind(provider)) {
    case AiProviderKind::Gemini: {
      SortedJson part = SortedJson::object();
      part["text"] = std::string(prompt);
      SortedJson content = SortedJson::object();
      content["parts"] = SortedJson::array({part});
      content["role"] = "user";
      body["contents"] = SortedJson::array({content});
      body["generationConfig"] = {{"maxOutputTokens", max_tokens}, {"temperature", 0.2}};
      return body;
    }
    case AiProviderKind::Anthropic:
      body["max_tokens"] = max_tokens;
      body["messages"] = SortedJson::array({message("user", prompt)});
      body["model"] = provider.model;
      return body;
    case AiProviderKind::OpenAiCompatible:
      break;
  }
  body["max_tokens"] = max_tokens;
  // Tested by id because this entry shares the OpenAI-compatible kind with others. Thinking is
  // turned off in the system text, in front of the prompt and by the "think" field. "stream" is
  // false so that the reply is one JSON document, which is what extract_ai_reply_text parses.
  if (provider.id == "ollama") {
    body["messages"] = SortedJson::array({message("system", kOllamaSystemText),
                                          message("user", "/no_think\n" + std::string(prompt))});
    body["stream"] = false;
    body["think"] = false;
  } else {
    body["messages"] = SortedJson::array({message("user", prompt)});
  }
  body["model"] = provider.model;
  body["response_format"] = {{"type", "json_object"}};
  body["temperature"] = 0.2;
  return body;
}

}  // namespace

// Trims just as apply_ai_auth_headers does, so the value checked is the value put into the header.
bool is_sendable_api_key(const AiProviderConfig& provider) {
  return is_valid_header_value(trim_white_space(provider.apiKey));
}

std::string ai_base_url(const AiProviderConfig& provider) {
  std::string base = trim_white_space(provider.baseUrl);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

AiChatCall build_ai_chat_call(const AiProviderConfig& provider, std::string_view prompt,
                              std::uint32_t max_tokens) {
  const std::string base = ai_base_url(provider);
  AiChatCall call;
  switch (ai_provider_kind(provider)) {
    case AiProviderKind::Gemini:
      // Both are encoded so that no character of theirs can change the address.
      call.url = base + "/models/" + percent_encode(gemini_model(provider)) +
                 ":generateContent?key=" + percent_encode(provider.apiKey);
      break;
    case AiProviderKind::Anthropic:
      call.url = base + "/messages";
      break;
    case AiProviderKind::OpenAiCompatible:
      call.url = base + "/chat/completions";
      break;
  }
  call.body = to_compact(chat_body(provider, prompt, max_tokens));
  return call;
}

Result<HttpClient> build_ai_http_client(const HttpTestRoutes& routes, std::uint64_t timeout_s) {
  // The largest number of seconds whose milliseconds fit a signed 64-bit count: 9223372036854775 s
  // become 9223372036854775000 ms. The cap is applied before the multiplication, so a huge
  // timeout_s cannot wrap round to a short one.
  constexpr std::uint64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
  auto timeout = std::chrono::milliseconds(std::min(timeout_s, kMaxSeconds) * 1000);
  auto client = make_http_client(timeout, routes);
  if (!client) return fail("AI HTTP client 初始化失败: " + client.error());
  return client;
}

// Appends to the headers already present, so it must run after request.headers is assigned; a
// later assignment would drop the credential.
void apply_ai_auth_headers(HttpRequest& request, const AiProviderConfig& provider) {
  const std::string key = trim_white_space(provider.apiKey);
  switch (ai_provider_kind(provider)) {
    case AiProviderKind::Gemini:
      return;
    case AiProviderKind::Anthropic:
      request.headers.emplace_back("x-api-key", key);
      request.headers.emplace_back("anthropic-version", "2023-06-01");
      return;
    case AiProviderKind::OpenAiCompatible:
      request.headers.emplace_back("Authorization", "Bearer " + key);
      return;
  }
}

Result<std::string> send_ai_request(const HttpTestRoutes& routes, const AiProviderConfig& provider,
                                    std::string_view prompt, std::uint32_t max_tokens,
                                    std::uint64_t timeout_s) {
  if (auto valid = validate_ai_provider(provider); !valid) return fail(valid.error());
  if (!is_sendable_api_key(provider)) return fail("AI 请求失败: invalid header value");
  AiChatCall call = build_ai_chat_call(provider, prompt, max_tokens);
  // The check sees the address with its path appended, and has to come before call.url is moved
  // into the request.
  if (provider.id == "ollama")
    if (auto local = check_ollama_request_address(call.url); !local) return fail(local.error());
  auto client = build_ai_http_client(routes, timeout_s);
  if (!client) return fail(client.error());

  HttpRequest request;
  request.method = "POST";
  request.url = std::move(call.url);
  request.body = std::move(call.body);
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  apply_ai_auth_headers(request, provider);
  auto response = client->send(request);
  // A Gemini address holds the key, so an error text that quotes the address would show it without
  // this step.
  if (!response) return fail(redact_api_key("AI 请求失败: " + response.error(), provider));
  auto body = read_ai_response(*response);
  if (!body) return fail(redact_api_key(body.error(), provider));
  // A reply that echoes the key must not carry it on into logs or the page.
  return redact_api_key(std::move(*body), provider);
}

}  // namespace pt
