#pragma once
// The local Ollama server at its fixed address (never the stored base URL): whether it
// answers, the models it has, and a short chat test of one of them. Each logs its steps
// under the targets "ollama.detect", "ollama.models" and "ollama.test".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_provider_test.hpp"
#include "ai/http/http_client.hpp"
#include "util/json.hpp"

namespace pt {

inline constexpr const char* kLocalOllamaBase = "http://localhost:11434";
inline constexpr std::uint64_t kOllamaDetectTimeoutSeconds = 2;
inline constexpr std::uint64_t kOllamaModelsTimeoutSeconds = 3;
inline constexpr std::uint64_t kOllamaTestTimeoutSeconds = 20;
inline constexpr std::uint32_t kOllamaTestMaxTokens = 1024;
inline constexpr std::size_t kOllamaTagsBodyCap = 1u << 20;
inline constexpr std::string_view kOllamaTestPrompt =
    "/no_think\n不要进行推理。只返回严格 JSON：{\"message\":\"OK\"}";

struct OllamaStatus {
  bool running = false;
  std::string baseUrl;
  std::string message;
  std::optional<std::string> error;
};

struct OllamaModel {
  std::string id;
  std::string name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> modifiedAt;
};

Json write_ollama_status(const OllamaStatus& status);
Json write_ollama_models(const std::vector<OllamaModel>& models);

// "name" (else "model"), trimmed and non-empty; size only as a non-negative integer.
std::optional<OllamaModel> parse_ollama_model(const Json& element);

// An unreachable or unhealthy server is an answer; only a client that cannot be built
// is an error.
Result<OllamaStatus> detect_ollama(const HttpTestRoutes& routes);
Result<std::vector<OllamaModel>> list_ollama_models(const HttpTestRoutes& routes);
Result<AiProviderTestResult> test_ollama_model(const HttpTestRoutes& routes,
                                               const std::string& model);

}  // namespace pt
