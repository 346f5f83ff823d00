/*
 * Runs the secret-tool command, so a secret is read back by a separate process.
 */
#include "support/keyring_session.hpp"

#include <glib.h>

namespace pt::test {

std::string secret_tool_lookup(const std::string& service) {
  const gchar* argv[] = {"secret-tool", "lookup",        "account", "pellacor",
                         "service",     service.c_str(), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &out, nullptr, &status, &error);
  // A failed spawn leaves `out` null, which a std::string can't be built from; a non-zero exit
  // gives the marker text too.
  std::string text = ran && status == 0 && out ? out : "<secret-tool failed>";
  g_free(out);
  if (error) g_error_free(error);
  return text;
}

}  // namespace pt::test
