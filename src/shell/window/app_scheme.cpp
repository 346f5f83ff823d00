/*
 * Answers the web view's requests for the app's own scheme from the embedded file table. Each
 * request is mapped to an asset path, looked up, and finished exactly once, with either a stream
 * or a not-found error.
 */
#include "shell/window/app_scheme.hpp"

#include <string>

#include "shell/fallback_page.hpp"
#include "shell/mime_types.hpp"
#include "shell/page_script.hpp"
#include "util/embedded_file.hpp"

namespace pt {
namespace {

void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto path = app_asset_path(uri ? uri : "");
  std::optional<std::string_view> bytes;
  if (path) bytes = find_embedded(embedded_ui_files(), *path);
  if (!bytes && path && *path == "index.html") bytes = fallback_index_html();
  if (!bytes) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes are static for the life of the program: no copy, nothing to free.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      bytes->data(), static_cast<gssize>(bytes->size()), nullptr);
  // `path` is set here, since `bytes` can only come from a lookup with it. The type is cut at the
  // semicolon: "text/html; charset=utf-8" becomes "text/html".
  std::string mime(mime_type_for(*path));
  auto semicolon = mime.find(';');
  if (semicolon != std::string::npos) mime.resize(semicolon);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(bytes->size()),
                                   mime.c_str());
  // Drops only this function's reference; the request keeps its own while it reads.
  g_object_unref(stream);
}

}  // namespace

// Has to run before the context loads a page from this scheme, or the address is unknown to it.
void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, "pellacor", serve_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure: the page gets a secure context (crypto.randomUUID) and lasting local storage.
  webkit_security_manager_register_uri_scheme_as_secure(security, "pellacor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "pellacor");
}

}  // namespace pt
