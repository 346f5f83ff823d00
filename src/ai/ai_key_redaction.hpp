#pragma once
// Keeping a provider's key out of what the user or a log sees: texts that may echo it
// (a provider's error message, a reply) get "***" in its place, and a base URL is
// logged without user, password, query and fragment.
#include <string>
#include <string_view>

#include "lib/ai_provider_config.hpp"

namespace pt {

// Every occurrence of the key (trimmed, as is and percent-encoded) replaced by
// "***". Keys shorter than 8 characters and the "ollama" placeholder are left alone:
// replacing them would mangle ordinary words.
std::string redact_api_key(std::string text, const AiProviderConfig& provider);

// The trimmed base URL without "user:password@", "?query" and "#fragment".
std::string loggable_base_url(std::string_view base_url);

}  // namespace pt
