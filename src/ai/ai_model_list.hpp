#pragma once
// The models a provider offers, for the model picker of the settings page.
#include <optional>
#include <string>
#include <vector>

#include "ai/http/http_client.hpp"
#include "lib/ai_provider_config.hpp"
#include "util/json.hpp"

namespace pt {

inline constexpr std::uint64_t kModelListTimeoutSeconds = 12;

struct AiModelOption {
  std::string id;
  std::string label;  // "{display name} · {id}", or the id alone
};

Json write_ai_model_options(const std::vector<AiModelOption>& options);

// A string element, or an object with "id" (else "name") and a display name.
std::optional<AiModelOption> parse_model_list_entry(const Json& element);

// The entries of a list body ("data", else "models", else the value itself), sorted by
// id with equal ids after the first dropped; never empty.
Result<std::vector<AiModelOption>> parse_model_list(std::string_view body);

// GET {base}/models with the kind's credential (Gemini: "key" in the query).
Result<std::vector<AiModelOption>> fetch_ai_models(const HttpTestRoutes& routes,
                                                   const AiProviderConfig& provider);

}  // namespace pt
