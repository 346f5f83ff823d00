#pragma once
// Reading a provider's answer: the body of a 2xx response or the error text the provider
// gave, and the reply text inside a chat body of any of the three protocols.
#include <string>
#include <string_view>

#include "ai/http/http_client.hpp"

namespace pt {

// The decoded body when the status is 2xx; otherwise the provider's "error.message",
// "error.error" or top-level "message" text, else "AI 请求失败: HTTP {code} {reason}".
// A body that could not be read whole: "AI 响应读取失败: {}".
Result<std::string> read_ai_response(const HttpResponse& response);

// The trimmed, non-empty reply text of a chat body, looked for in "choices" (OpenAI
// compatible), "content" (Anthropic) and "candidates" (Gemini), in this order.
Result<std::string> extract_ai_reply_text(std::string_view body);

}  // namespace pt
