/*
 * Builds the text that crosses between page and native code, and reads what the page posts. An
 * outgoing answer or event becomes a JSON envelope, which receive_script wraps as a string literal
 * inside a call to the page's receiver. Incoming messages go through parse_bridge_message, whose
 * id later returns in answer_envelope. The URL functions decide which addresses belong to the app
 * and which may leave it.
 */
#include "shell/page_script.hpp"

#include <cstdio>

#include "util/text.hpp"

namespace pt {

std::string js_string_literal(std::string_view utf8) {
  std::string text = lossy_utf8(utf8);
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t cp = next_code_point(text, pos);
    char buf[8];
    switch (cp) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      // Older JavaScript engines treat U+2028 and U+2029 as line ends, which would break the
      // literal in two.
      case 0x2028:
        out += "\\u2028";
        break;
      case 0x2029:
        out += "\\u2029";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
          out += buf;
        } else {
          // Copies the bytes between start and pos, so a multi-byte character goes through whole
          // and unescaped.
          out.append(text, start, pos - start);
        }
    }
  }
  out += '"';
  return out;
}

std::string receive_script(std::string_view envelope_json) {
  // The page installs the receiver; before it exists an envelope has nowhere to go.
  return "typeof window.__pellacorReceive === \"function\" && window.__pellacorReceive(" +
         js_string_literal(envelope_json) + ");";
}

// The id goes back as it came, since the page uses it to find the waiting promise. Either value or
// error is present, never both.
std::string answer_envelope(const Json& id, const Result<Json>& outcome) {
  Json e = Json::object();
  e["id"] = id;
  e["ok"] = outcome.has_value();
  if (outcome) {
    e["value"] = *outcome;
  } else {
    e["error"] = outcome.error();
  }
  return to_compact(e);
}

// The name is quoted by the JSON writer, but the payload is pasted in as it stands, so a payload
// that is not valid JSON spoils the whole envelope.
std::string event_envelope(std::string_view name, std::string_view payload_json) {
  return "{\"event\":" + to_compact(Json(std::string(name))) +
         ",\"payload\":" + std::string(payload_json) + "}";
}

std::optional<BridgeMessage> parse_bridge_message(std::string_view text) {
  ParseOptions options;
  options.allow_duplicate_top_keys = true;
  auto parsed = parse_json(text, options);
  Json m;
  if (parsed) {
    m = std::move(*parsed);
  } else {
    // JSON.stringify never repeats a key; should a message do so below the top level,
    // it is still answered (the last repeat wins) rather than left without an answer.
    m = Json::parse(text.begin(), text.end(), nullptr, false);
  }
  // Text that neither parse could read ends here too, because the second parse gives a discarded
  // value instead of throwing.
  if (!m.is_object()) return std::nullopt;
  auto id = m.find("id");
  auto cmd = m.find("cmd");
  if (id == m.end() || !id->is_number() || cmd == m.end() || !cmd->is_string()) return std::nullopt;
  BridgeMessage out;
  out.id = *id;
  out.cmd = cmd->get<std::string>();
  auto args = m.find("args");
  out.args = args == m.end() || args->is_null() ? Json::object() : *args;
  return out;
}

// The slash after the origin is required: without that test, a longer host that merely begins with
// "localhost" would pass as the app's own.
bool is_app_uri(std::string_view uri) {
  return uri.size() > kAppOrigin.size() && uri.substr(0, kAppOrigin.size()) == kAppOrigin &&
         uri[kAppOrigin.size()] == '/';
}

std::optional<std::string> app_asset_path(std::string_view uri) {
  if (!is_app_uri(uri)) return std::nullopt;
  std::string_view path = uri.substr(kAppOrigin.size() + 1);
  auto cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty()) return std::string("index.html");
  return std::string(path);
}

// Schemes are case-insensitive, hence the lowering. An address without a colon, such as a relative
// one, is refused.
bool is_external_url_allowed(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme = ascii_lower(url.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace pt
