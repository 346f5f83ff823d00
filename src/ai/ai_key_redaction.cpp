/*
 * Masks a provider's key in texts by plain substring replacement, and cuts from a base URL the
 * parts that can carry credentials.
 */
#include "ai/ai_key_redaction.hpp"

#include "util/percent_encode.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

void replace_all(std::string& text, const std::string& needle) {
  if (needle.size() < 8 || needle == "ollama") return;
  // The search resumes behind the three inserted characters, so the mask is not scanned again.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 3))
    text.replace(at, needle.size(), "***");
}

}  // namespace

std::string redact_api_key(std::string text, const AiProviderConfig& provider) {
  // Each stored form holds the trimmed key, so replacing that one covers them all.
  const std::string trimmed = trim_white_space(provider.apiKey);
  replace_all(text, percent_encode(trimmed));
  replace_all(text, trimmed);
  return text;
}

std::string loggable_base_url(std::string_view base_url) {
  std::string url = trim_white_space(base_url);
  if (auto cut = url.find_first_of("?#"); cut != std::string::npos) url.erase(cut);
  std::size_t authority = url.find("//");
  authority = authority == std::string::npos ? 0 : authority + 2;
  std::size_t end = url.find_first_of("/\\", authority);
  if (end == std::string::npos) end = url.size();
  std::size_t at = url.rfind('@', end);
  if (at != std::string::npos && at >= authority) url.erase(authority, at + 1 - authority);
  return url;
}

}  // namespace pt
