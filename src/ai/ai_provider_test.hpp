#pragma once
// The provider test of the settings page: a tiny chat request to a provider as the user
// filled it in, answered with the provider's short message.
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/http/http_client.hpp"
#include "lib/ai_provider_config.hpp"
#include "util/json.hpp"

namespace pt {

inline constexpr std::string_view kProviderTestPrompt = "返回严格 JSON：{\"message\":\"OK\"}";
inline constexpr std::uint32_t kProviderTestMaxTokens = 24;
inline constexpr std::uint64_t kProviderTestTimeoutSeconds = 20;

// "ok" is always true: a failed test is an error text instead.
struct AiProviderTestResult {
  bool ok = true;
  std::string message;
};

Json write_provider_test_result(const AiProviderTestResult& result);

// The "message" string of a JSON reply, else the reply text ("测试成功" when that is
// empty); at most 120 characters.
Result<std::string> parse_provider_test_reply(std::string_view body);

Result<AiProviderTestResult> test_ai_provider(const HttpTestRoutes& routes,
                                              const AiProviderConfig& provider);

}  // namespace pt
