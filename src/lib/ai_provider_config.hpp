#pragma once
// One AI provider entry of the preferences and its JSON forms: an object with the five
// text members, or an array of exactly five texts in field order.
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

// The local Ollama endpoint; the "ollama" entry always carries it.
inline constexpr const char* kLocalOllamaBaseUrl = "http://localhost:11434/v1";

struct AiProviderConfig {
  std::string id;
  std::string name;
  std::string baseUrl;
  std::string apiKey;
  std::string model;

  bool operator==(const AiProviderConfig&) const = default;
};

// Errors are the record reader's messages ("missing field `model`", "invalid length 3,
// expected struct AiProviderConfig with 5 elements", ...).
Result<AiProviderConfig> read_ai_provider_config(const Json& value);
// The value must be an array; the first element that fails ends the reading.
Result<std::vector<AiProviderConfig>> read_ai_provider_configs(const Json& value);
// True for the name of one of the five members ("id", "apiKey", ...).
bool is_ai_provider_config_member(std::string_view name);

Json ai_provider_config_to_json(const AiProviderConfig& provider);
Json ai_provider_configs_to_json(const std::vector<AiProviderConfig>& providers);

}  // namespace pt
