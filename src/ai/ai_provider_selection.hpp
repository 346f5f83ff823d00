#pragma once
// Which provider a request goes to: the protocol kind derived from an entry, what makes
// an entry usable (the "ollama" entry is bound to the local endpoint), and the choice
// of the provider for an analysis.
#include <optional>

#include "lib/ai_provider_config.hpp"

namespace pt {

struct Prefs;

// Domain texts of the two vendors whose protocols differ from the OpenAI-compatible one.
inline constexpr const char* kGeminiApiDomain = "generativelanguage.googleapis.com";
inline constexpr const char* kAnthropicApiDomain = "api.anthropic.com";

enum class AiProviderKind { OpenAiCompatible, Anthropic, Gemini };

AiProviderKind ai_provider_kind(const AiProviderConfig& provider);

// Only the id "ollama" is checked: its base URL must be plain http to localhost or
// 127.0.0.1, port 11434, path empty or "/v1".
Status check_ollama_base_url(const AiProviderConfig& provider);
// Base URL, key and model filled in, then the Ollama rule; the first failure's text.
Status validate_ai_provider(const AiProviderConfig& provider);
bool is_usable_ai_provider(const AiProviderConfig& provider);

// The selected entry if usable, else the first "ollama" entry if usable, else the first
// usable entry; none when nothing is usable.
std::optional<AiProviderConfig> select_ai_provider(const Prefs& prefs);

}  // namespace pt
