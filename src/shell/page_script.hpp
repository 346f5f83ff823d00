#pragma once
// The window's side of the page protocol, as plain text functions.
//
// Page -> native: postMessage(JSON.stringify({id, cmd, args})).
// Native -> page: window.__pellacorReceive(text), where text is the JSON of
//   {"id":n,"ok":true,"value":...} / {"id":n,"ok":false,"error":"..."} for answers and
//   {"event":"name","payload":...} for events. The JSON reaches the script only as an
//   encoded string literal that the page parses: no value is ever spliced into code.
#include <optional>
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace pt {

// A JavaScript string literal ("...") holding `utf8`: backslash, quotes, control
// characters and U+2028/U+2029 escaped; invalid UTF-8 becomes U+FFFD.
std::string js_string_literal(std::string_view utf8);

// The script handing one envelope to the page.
std::string receive_script(std::string_view envelope_json);

std::string answer_envelope(const Json& id, const Result<Json>& outcome);
// `payload_json` is already compact JSON.
std::string event_envelope(std::string_view name, std::string_view payload_json);

struct BridgeMessage {
  Json id;  // a number
  std::string cmd;
  Json args;  // the argument object ({} when absent)
};

// Reads one posted message; nullopt when it is not {id: number, cmd: string, ...}.
std::optional<BridgeMessage> parse_bridge_message(std::string_view text);

// The app's own pages: pellacor://localhost/...
inline constexpr std::string_view kAppOrigin = "pellacor://localhost";
bool is_app_uri(std::string_view uri);
// The embedded file a pellacor://localhost/ address names ("" -> "index.html"; query
// and fragment dropped); nullopt for any other address.
std::optional<std::string> app_asset_path(std::string_view uri);

// Only http, https, mailto and tel addresses may go to the default handler.
bool is_external_url_allowed(std::string_view url);

}  // namespace pt
