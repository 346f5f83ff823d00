#pragma once
// The chat request of every language-model call: one prompt out in the protocol of the
// provider's kind (OpenAI compatible, Anthropic, Gemini; the "ollama" entry with its
// no-think options), the raw 2xx body back. Callers read the reply with
// extract_ai_reply_text (ai_response.hpp). No log line is written here, and no error
// text holds the address or the key.
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/http/http_client.hpp"
#include "lib/ai_provider_config.hpp"

namespace pt {

// The separate system message of the "ollama" entry (109 bytes).
inline constexpr std::string_view kOllamaSystemText =
    "/no_think\n你是只输出 JSON 的接口。不要推理，不要输出思考过程，不要使用 Markdown。";

struct AiChatCall {
  std::string url;
  std::string body;  // compact JSON, keys in byte order
};

// The address and body for the provider's kind (the provider is taken as valid).
AiChatCall build_ai_chat_call(const AiProviderConfig& provider, std::string_view prompt,
                              std::uint32_t max_tokens);

// A fresh client whose time-out bounds each whole request; "AI HTTP client 初始化失败: {}".
Result<HttpClient> build_ai_http_client(const HttpTestRoutes& routes, std::uint64_t timeout_s);

// The credential headers of the provider's kind: Bearer (OpenAI compatible), x-api-key
// and anthropic-version (Anthropic), none for Gemini (the key travels in the address).
void apply_ai_auth_headers(HttpRequest& request, const AiProviderConfig& provider);

// The trimmed key holds no control character but tab, whatever the kind: it is refused
// before anything is sent ("invalid header value"), never passed on.
bool is_sendable_api_key(const AiProviderConfig& provider);

// The base URL trimmed, without any trailing "/".
std::string ai_base_url(const AiProviderConfig& provider);

// Validates the provider, sends the prompt and answers the 2xx body, or an error text
// with the key replaced by "***".
Result<std::string> send_ai_request(const HttpTestRoutes& routes, const AiProviderConfig& provider,
                                    std::string_view prompt, std::uint32_t max_tokens,
                                    std::uint64_t timeout_s);

}  // namespace pt
