#include "ai/ollama_local.hpp"

#include "ai/ai_chat_request.hpp"
#include "ai/ai_response.hpp"
#include "ai/http/http_status_text.hpp"
#include "ai/model_entries.hpp"
#include "lib/log_files.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

HttpRequest local_get(const char* path) {
  HttpRequest request;
  request.url = std::string(kLocalOllamaBase) + path;
  request.headers = {{"Accept", "application/json"}};
  return request;
}

Json context(std::initializer_list<std::pair<const char*, Json>> members) {
  Json out = Json::object();
  for (const auto& [key, value] : members) out[key] = value;
  return out;
}

}  // namespace

Json write_ollama_status(const OllamaStatus& status) {
  Json out = Json::object();
  out["running"] = status.running;
  out["baseUrl"] = status.baseUrl;
  out["message"] = status.message;
  out["error"] = optional_to_json(status.error);
  return out;
}

Json write_ollama_models(const std::vector<OllamaModel>& models) {
  return list_to_json(models, [](const OllamaModel& m) {
    Json entry = Json::object();
    entry["id"] = m.id;
    entry["name"] = m.name;
    entry["size"] = optional_to_json(m.size);
    entry["modifiedAt"] = optional_to_json(m.modifiedAt);
    return entry;
  });
}

std::optional<OllamaModel> parse_ollama_model(const Json& element) {
  if (!element.is_object()) return std::nullopt;
  auto name_it = element.find("name");
  if (name_it == element.end()) name_it = element.find("model");
  if (name_it == element.end() || !name_it->is_string()) return std::nullopt;
  std::string name = trim_white_space(name_it->get_ref<const std::string&>());
  if (name.empty()) return std::nullopt;
  OllamaModel model{name, name, std::nullopt, std::nullopt};
  // The reader keeps integers apart from fractions and exponents: 12 fits, 12.0 does not.
  if (auto size = element.find("size"); size != element.end() && size->is_number_unsigned())
    model.size = size->get<std::uint64_t>();
  auto modified = element.find("modified_at");
  if (modified == element.end()) modified = element.find("modifiedAt");
  if (modified != element.end() && modified->is_string())
    model.modifiedAt = modified->get<std::string>();
  return model;
}

Result<OllamaStatus> detect_ollama(const HttpTestRoutes& routes) {
  auto client = build_ai_http_client(routes, kOllamaDetectTimeoutSeconds);
  if (!client) return fail(client.error());
  log_backend("info", "ollama.detect", "Ollama detection started",
              context({{"baseUrl", kLocalOllamaBase}}));
  HttpRequest request = local_get("/api/version");
  request.read_body = false;
  auto response = client->send(request);
  OllamaStatus status{false, kLocalOllamaBase, "", std::nullopt};
  if (!response) {
    log_backend("warn", "ollama.detect", "Ollama detection failed",
                context({{"error", response.error()}, {"running", false}}));
    status.message = "未检测到本机 Ollama 服务";
    status.error = response.error();
    return status;
  }
  if (response->status < 200 || response->status > 299) {
    std::string error = "HTTP " + http_status_text(response->status);
    log_backend("warn", "ollama.detect", "Ollama detection returned non-success status",
                context({{"error", error}, {"running", false}}));
    status.message = "Ollama 未就绪";
    status.error = error;
    return status;
  }
  log_backend("info", "ollama.detect", "Ollama detection succeeded", context({{"running", true}}));
  status.running = true;
  status.message = "Ollama 正在运行";
  return status;
}

Result<std::vector<OllamaModel>> list_ollama_models(const HttpTestRoutes& routes) {
  auto client = build_ai_http_client(routes, kOllamaModelsTimeoutSeconds);
  if (!client) return fail(client.error());
  log_backend("info", "ollama.models", "Ollama model list requested",
              context({{"baseUrl", kLocalOllamaBase}}));
  HttpRequest request = local_get("/api/tags");
  request.max_body_bytes = kOllamaTagsBodyCap;
  auto response = client->send(request);
  if (!response) {
    std::string error = "Ollama 模型列表请求失败: " + response.error();
    log_backend("warn", "ollama.models", "Ollama model list request failed",
                context({{"error", error}}));
    return fail(error);
  }
  auto body = read_ai_response(*response);
  if (!body) {
    log_backend("warn", "ollama.models", "Ollama model list returned error response",
                context({{"error", body.error()}}));
    return fail(body.error());
  }
  auto parse_failed = [&](std::string error) -> Result<std::vector<OllamaModel>> {
    log_backend("warn", "ollama.models", "Ollama model list parse failed",
                context({{"error", error}, {"rawBytes", body->size()}}));
    return fail(std::move(error));
  };
  auto parsed = parse_json(*body);
  if (!parsed) return parse_failed("无法解析 Ollama 模型列表: " + parsed.error().message);
  auto list = parsed->is_object() ? parsed->find("models") : parsed->end();
  if (!parsed->is_object() || list == parsed->end() || !list->is_array())
    return parse_failed("Ollama 没有返回可识别的模型列表");
  // An entry's id is its name, so this is the order by name.
  auto models = sorted_model_entries<OllamaModel>(*list, parse_ollama_model);
  log_backend("info", "ollama.models", "Ollama model list succeeded",
              context({{"modelCount", models.size()}}));
  return models;
}

Result<AiProviderTestResult> test_ollama_model(const HttpTestRoutes& routes,
                                               const std::string& model_arg) {
  std::string model = trim_white_space(model_arg);
  if (model.empty()) return fail("请先选择 Ollama 模型");
  log_backend("info", "ollama.test", "Ollama model test started", context({{"model", model}}));
  AiProviderConfig provider{"ollama", "Ollama", std::string(kLocalOllamaBase) + "/v1", "ollama",
                            model};
  auto body = send_ai_request(routes, provider, kOllamaTestPrompt, kOllamaTestMaxTokens,
                              kOllamaTestTimeoutSeconds);
  if (!body) {
    log_backend("warn", "ollama.test", "Ollama model test request failed",
                context({{"error", body.error()}, {"model", model}}));
    return fail(body.error());
  }
  auto message = parse_provider_test_reply(*body);
  if (!message) {
    log_backend(
        "warn", "ollama.test", "Ollama model test response parse failed",
        context({{"error", message.error()}, {"model", model}, {"rawBytes", body->size()}}));
    return fail(message.error());
  }
  log_backend("info", "ollama.test", "Ollama model test succeeded",
              context({{"model", model}, {"responseBytes", message->size()}}));
  return AiProviderTestResult{true, std::move(*message)};
}

}  // namespace pt
