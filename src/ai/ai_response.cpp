/*
 * Turns an HTTP answer into a body or an error, and a chat body into its reply text.
 * read_ai_response comes first and settles read errors and the status; extract_ai_reply_text then
 * parses the body it let through. Both look for a provider's error object with the same helper.
 * The small lookup helpers return null for a missing or wrongly typed step, so a path through the
 * JSON can be followed without failing on odd shapes.
 */
#include "ai/ai_response.hpp"

#include <optional>

#include "ai/http/body_charset.hpp"
#include "ai/http/http_status_text.hpp"
#include "util/json.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The pointer refers into value and lives no longer than it. A key that is present with a JSON
// null gives a non-null pointer, unlike an absent key.
const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

const Json* first_element(const Json* value) {
  if (!value || !value->is_array() || value->empty()) return nullptr;
  return &(*value)[0];
}

// "error.message", or when that is absent "error.error", if it is a string.
const std::string* error_object_text(const Json& body) {
  const Json* error = member(body, "error");
  if (!error || !error->is_object()) return nullptr;
  const Json* text = member(*error, "message");
  // Tried only when "message" is absent; a "message" of another type ends the search without a
  // text.
  if (!text) text = member(*error, "error");
  return text && text->is_string() ? &text->get_ref<const std::string&>() : nullptr;
}

}  // namespace

Result<std::string> read_ai_response(const HttpResponse& response) {
  // Must precede the status test, or a body cut short under a 2xx status would pass as complete.
  if (response.read_error) return fail("AI 响应读取失败: " + *response.read_error);
  std::string body = decode_body_text(response.body, response.content_type);
  if (response.status >= 200 && response.status <= 299) return body;
  if (auto parsed = parse_json(body)) {
    if (const std::string* text = error_object_text(*parsed)) return fail(*text);
    const Json* message = member(*parsed, "message");
    if (message && message->is_string()) return fail(message->get<std::string>());
  }
  return fail("AI 请求失败: HTTP " + http_status_text(response.status));
}

Result<std::string> extract_ai_reply_text(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed) return fail("无法解析 AI 响应: " + parsed.error().message);
  const Json& value = *parsed;
  // A provider can report an error under a 2xx status, so the body is tested for one here too.
  if (const std::string* text = error_object_text(value)) return fail(*text);

  const Json* choice = first_element(member(value, "choices"));
  // Blank text counts as missing, which lets the search move on to the next protocol's shape.
  auto text_at = [](const Json* v) -> std::optional<std::string> {
    if (!v || !v->is_string()) return std::nullopt;
    std::string t = trim_white_space(v->get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    return t;
  };
  const Json* choice_message = choice ? member(*choice, "message") : nullptr;
  if (auto t = text_at(choice_message ? member(*choice_message, "content") : nullptr)) return *t;
  const Json* block = first_element(member(value, "content"));
  if (auto t = text_at(block ? member(*block, "text") : nullptr)) return *t;
  const Json* candidate = first_element(member(value, "candidates"));
  const Json* content = candidate ? member(*candidate, "content") : nullptr;
  const Json* part = first_element(content ? member(*content, "parts") : nullptr);
  if (auto t = text_at(part ? member(*part, "text") : nullptr)) return *t;

  // Explains a missing reply. A choice with empty content, "finish_reason" "length" and some
  // "reasoning_content" yields finish_reason=length and up to 240 characters of that reasoning;
  // bodies without "choices" report "unknown".
  std::string finish = "unknown";
  if (const Json* reason = choice ? member(*choice, "finish_reason") : nullptr;
      reason && reason->is_string())
    finish = reason->get<std::string>();
  std::string preview;
  if (const Json* reasoning =
          choice_message ? member(*choice_message, "reasoning_content") : nullptr;
      reasoning && reasoning->is_string())
    preview = first_code_points(reasoning->get_ref<const std::string&>(), 240);
  if (!preview.empty())
    return fail("AI 响应没有 content；finish_reason=" + finish + "；reasoning_preview=" + preview);
  return fail("AI 响应没有可用文本内容；finish_reason=" + finish);
}

}  // namespace pt
