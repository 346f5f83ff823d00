/*
 * Reads and writes one secret per service and account pair through libsecret's blocking calls.
 * Both methods first make sure a session bus is known, then use the same schema and the same two
 * attributes, so what write() stores is what read() finds. A secret that does not exist is a
 * successful read with an empty optional; failures carry the library's message as text.
 */
#include "platform/linux/secret_service_key_store.hpp"

#include <libsecret/secret.h>

#include "platform/linux/session_bus.hpp"

namespace pt {
namespace {

// Items are found by their two attributes whatever schema stored them, as a generic
// password is on the Mac (so `secret-tool lookup account … service …` finds ours too).
const SecretSchema* key_schema() {
  // Static because callers receive a pointer to it. The entry with the null name ends the
  // attribute list.
  static const SecretSchema schema = {"com.varlo.pellacor.ApiKey",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes ownership of the error: the message is copied before the error is freed, so the caller
// must not use the pointer afterwards. A null error is accepted.
std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

Result<std::optional<std::string>> SecretServiceKeyStore::read(const std::string& service,
                                                               const std::string& account) {
  if (!session_bus_known())
    return fail(std::string("Secret Service unavailable: ") + kNoSessionBus);
  GError* error = nullptr;
  // Attributes are passed as name and value pairs closed by a null pointer; the names must be
  // those of the schema.
  gchar* secret = secret_password_lookup_sync(key_schema(), nullptr, &error, "service",
                                              service.c_str(), "account", account.c_str(), nullptr);
  // A null result alone does not tell a failure from a missing item, so the error is checked
  // first.
  if (error) return fail(take_error(error));
  if (!secret) return std::optional<std::string>();
  std::string out(secret);
  // The string has its own copy by now; libsecret's buffer must go back through its own function,
  // which also wipes it.
  secret_password_free(secret);
  return std::optional<std::string>(std::move(out));
}

Status SecretServiceKeyStore::write(const std::string& service, const std::string& account,
                                    const std::string& secret) {
  if (!session_bus_known())
    return fail(std::string("Secret Service unavailable: ") + kNoSessionBus);
  GError* error = nullptr;
  // Storing with the same attributes replaces the existing item.
  gboolean ok = secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, service.c_str(),
                                           secret.c_str(), nullptr, &error, "service",
                                           service.c_str(), "account", account.c_str(), nullptr);
  if (error) return fail(take_error(error));
  // Covers a refusal that came without an error, so success is reported only when the library
  // confirms it.
  if (!ok) return fail("the secret could not be stored");
  return {};
}

}  // namespace pt
