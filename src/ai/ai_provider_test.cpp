/*
 * Runs a small chat request against a provider and reduces the reply to a short message for
 * display. test_ai_provider passes the body from send_ai_request to parse_provider_test_reply, and
 * a failure at any step comes back as its error text, so a result exists only for a successful
 * test.
 */
#include "ai/ai_provider_test.hpp"

#include "ai/ai_chat_request.hpp"
#include "ai/ai_provider_selection.hpp"
#include "ai/ai_response.hpp"
#include "util/text.hpp"

namespace pt {

Json write_provider_test_result(const AiProviderTestResult& result) {
  Json out = Json::object();
  out["ok"] = result.ok;
  out["message"] = result.message;
  return out;
}

Result<std::string> parse_provider_test_reply(std::string_view body) {
  auto reply = extract_ai_reply_text(body);
  if (!reply) return fail(reply.error());
  // A reply that is not a JSON object with a "message" string is still a success, and its own text
  // is shown: {"message":"OK"} gives "OK", but {"ok":1} is shown as it stands.
  if (auto parsed = parse_json(*reply); parsed && parsed->is_object()) {
    auto it = parsed->find("message");
    if (it != parsed->end() && it->is_string())
      return first_code_points(it->get_ref<const std::string&>(), 120);
  }
  std::string message = first_code_points(*reply, 120);
  if (message.empty()) return std::string("测试成功");
  return message;
}

Result<AiProviderTestResult> test_ai_provider(const HttpTestRoutes& routes,
                                              const AiProviderConfig& provider) {
  if (auto valid = validate_ai_provider(provider); !valid) return fail(valid.error());
  auto body = send_ai_request(routes, provider, kProviderTestPrompt, kProviderTestMaxTokens,
                              kProviderTestTimeoutSeconds);
  if (!body) return fail(body.error());
  auto message = parse_provider_test_reply(*body);
  if (!message) return fail(message.error());
  return AiProviderTestResult{true, std::move(*message)};
}

}  // namespace pt
