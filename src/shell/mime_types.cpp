/*
 * Picks a content type by comparing the end of the path, case included, with a fixed list; a path
 * that matches nothing is served as plain bytes.
 */
#include "shell/mime_types.hpp"

namespace pt {

std::string_view mime_type_for(std::string_view path) {
  auto ends = [&](std::string_view ext) {
    // The size test comes first because substr throws when the subtraction wraps below zero.
    return path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js") || ends(".mjs")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".json")) return "application/json";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".ico")) return "image/x-icon";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".woff")) return "font/woff";
  if (ends(".ttf")) return "font/ttf";
  return "application/octet-stream";
}

}  // namespace pt
