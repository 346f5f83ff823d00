/*
 * Asks a provider for its models and turns the answer into sorted id and label pairs.
 * fetch_ai_models checks the entry, sends the request with the address, client and credential
 * helpers of the chat request, and passes the redacted body to parse_model_list. That function
 * finds the array in the body and reads its elements with parse_model_list_entry, which skips an
 * element by returning nothing.
 */
#include "ai/ai_model_list.hpp"

#include "ai/ai_chat_request.hpp"
#include "ai/ai_key_redaction.hpp"
#include "ai/ai_provider_selection.hpp"
#include "ai/ai_response.hpp"
#include "ai/model_entries.hpp"
#include "ai/ollama_request_address.hpp"
#include "util/percent_encode.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {

Json write_ai_model_options(const std::vector<AiModelOption>& options) {
  return list_to_json(options, [](const AiModelOption& o) {
    Json entry = Json::object();
    entry["id"] = o.id;
    entry["label"] = o.label;
    return entry;
  });
}

// "name" stands in only when "id" is absent; an "id" that is not a string, or is empty, drops the
// entry.
std::optional<AiModelOption> parse_model_list_entry(const Json& element) {
  if (element.is_string()) {
    const auto& text = element.get_ref<const std::string&>();
    return AiModelOption{text, text};
  }
  if (!element.is_object()) return std::nullopt;
  auto id_it = element.find("id");
  if (id_it == element.end()) id_it = element.find("name");
  if (id_it == element.end() || !id_it->is_string() || id_it->get_ref<const std::string&>().empty())
    return std::nullopt;
  AiModelOption option;
  option.id = id_it->get<std::string>();
  option.label = option.id;
  // The first of these keys that is present decides, even if it adds nothing.
  // {"name":"models/g","displayName":"G"} gives the label "G · models/g", while a "display_name"
  // equal to the id ends the search and leaves the id alone as label.
  for (const char* key : {"display_name", "displayName", "name"}) {
    auto it = element.find(key);
    if (it == element.end()) continue;
    if (it->is_string() && it->get_ref<const std::string&>() != option.id)
      option.label = it->get<std::string>() + " · " + option.id;
    break;
  }
  return option;
}

Result<std::vector<AiModelOption>> parse_model_list(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed) return fail("无法解析模型接口返回: " + parsed.error().message);
  // Points into parsed, which therefore has to stay alive and unchanged until the entries are
  // read. A "data" member wins even when it is no array, so {"data":null,"models":[]} is refused
  // as unrecognisable.
  const Json* list = &*parsed;
  if (parsed->is_object()) {
    if (auto it = parsed->find("data"); it != parsed->end()) {
      list = &*it;
    } else if (auto models = parsed->find("models"); models != parsed->end()) {
      list = &*models;
    }
  }
  if (!list->is_array()) return fail("模型接口没有返回可识别的列表");
  auto options = sorted_model_entries<AiModelOption>(*list, parse_model_list_entry);
  if (options.empty()) return fail("模型接口返回为空");
  return options;
}

Result<std::vector<AiModelOption>> fetch_ai_models(const HttpTestRoutes& routes,
                                                   const AiProviderConfig& provider) {
  // validate_ai_provider is not used here because it demands a model, and the list has to load
  // before one is chosen.
  if (trim_white_space(provider.baseUrl).empty()) return fail("请先填写 API 地址");
  if (trim_white_space(provider.apiKey).empty()) return fail("请先填写 API Key");
  if (auto local = check_ollama_base_url(provider); !local) return fail(local.error());
  if (!is_sendable_api_key(provider)) return fail("模型接口请求失败: invalid header value");
  std::string url = ai_base_url(provider) + "/models";
  if (ai_provider_kind(provider) == AiProviderKind::Gemini)
    url +=
        (url.find('?') == std::string::npos ? "?key=" : "&key=") + percent_encode(provider.apiKey);
  if (provider.id == "ollama")
    if (auto local = check_ollama_request_address(url); !local) return fail(local.error());
  auto client = build_ai_http_client(routes, kModelListTimeoutSeconds);
  if (!client) return fail(client.error());

  HttpRequest request;
  request.url = std::move(url);
  request.headers = {{"Accept", "application/json"}};
  apply_ai_auth_headers(request, provider);
  auto response = client->send(request);
  if (!response) return fail(redact_api_key("模型接口请求失败: " + response.error(), provider));
  auto body = read_ai_response(*response);
  if (!body) return fail(redact_api_key(body.error(), provider));
  // Redacting before parsing keeps an echoed key out of the ids and labels as well as out of parse
  // errors.
  auto options = parse_model_list(redact_api_key(std::move(*body), provider));
  if (!options) return fail(redact_api_key(options.error(), provider));
  return options;
}

}  // namespace pt
