/*
 * Decides which protocol a provider entry speaks, whether it is usable, and which entry an
 * analysis gets. select_ai_provider tries its candidates through is_usable_ai_provider, which
 * rests on validate_ai_provider and the address rule for "ollama". All of this works on the stored
 * settings alone; no request is sent.
 */
#include "ai/ai_provider_selection.hpp"

#include "lib/prefs.hpp"
#include "util/text.hpp"
#include "util/url_parse.hpp"

namespace pt {

// Gemini is tested first, so an entry with the id "claude" and a Gemini base URL counts as Gemini.
AiProviderKind ai_provider_kind(const AiProviderConfig& p) {
  if (p.id == "gemini" || p.baseUrl.find(kGeminiApiDomain) != std::string::npos)
    return AiProviderKind::Gemini;
  if (p.id == "claude" || p.baseUrl.find(kAnthropicApiDomain) != std::string::npos)
    return AiProviderKind::Anthropic;
  return AiProviderKind::OpenAiCompatible;
}

Status check_ollama_base_url(const AiProviderConfig& p) {
  if (p.id != "ollama") return {};
  std::string text = trim_white_space(p.baseUrl);
  if (text.empty()) return fail("Ollama API 地址不能为空");
  auto url = parse_url(text);
  if (!url) return fail("Ollama API 地址无效");
  if (url->scheme != "http") return fail(std::string("Ollama 只允许使用 ") + kLocalOllamaBaseUrl);
  std::string path = url->path;
  while (!path.empty() && path.back() == '/') path.pop_back();
  int port = url->port.value_or(*default_port(url->scheme));
  bool host_ok = url->host_is_ascii && (url->host == "localhost" || url->host == "127.0.0.1");
  if (!host_ok || port != 11434 || (path != "" && path != "/v1"))
    return fail("Ollama 请求只允许发往 localhost/127.0.0.1:11434");
  return {};
}

Status validate_ai_provider(const AiProviderConfig& p) {
  if (trim_white_space(p.baseUrl).empty()) return fail("请先填写 API 地址");
  if (trim_white_space(p.apiKey).empty()) return fail("请先填写 API Key");
  if (trim_white_space(p.model).empty()) return fail("请先选择或填写模型");
  return check_ollama_base_url(p);
}

bool is_usable_ai_provider(const AiProviderConfig& p) {
  return validate_ai_provider(p).has_value();
}

std::optional<AiProviderConfig> select_ai_provider(const Prefs& prefs) {
  const auto& list = prefs.aiProviders;
  // Finds the first entry with the id, usable or not. A later duplicate is considered only by the
  // final loop over the whole list.
  auto first_with_id = [&](const std::string& id) -> const AiProviderConfig* {
    for (const auto& p : list)
      if (p.id == id) return &p;
    return nullptr;
  };
  if (auto* selected = first_with_id(prefs.selectedAiProviderId);
      selected && is_usable_ai_provider(*selected))
    return *selected;
  if (auto* ollama = first_with_id("ollama"); ollama && is_usable_ai_provider(*ollama))
    return *ollama;
  for (const auto& p : list)
    if (is_usable_ai_provider(p)) return p;
  return std::nullopt;
}

}  // namespace pt
