/*
 * Admits a request only if its Host, and its Origin when present, name this server's port on
 * loopback; paths under /api/ need the token as well.
 */
#include "shell/request_gate.hpp"

namespace pt {

bool same_secret(std::string_view given, std::string_view secret) {
  unsigned char diff = given.size() == secret.size() ? 0 : 1;
  // Bytes past the end of the secret are compared with 0; diff is already 1 then.
  for (std::size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ (i < secret.size() ? secret[i] : 0));
  return diff == 0;
}

int RequestGate::check(const GateRequest& request) const {
  const std::string own_ip = "127.0.0.1:" + std::to_string(port);
  const std::string own_name = "localhost:" + std::to_string(port);
  if (request.host != own_ip && request.host != own_name) return 403;
  if (request.origin && *request.origin != "http://" + own_ip &&
      *request.origin != "http://" + own_name)
    return 403;
  if (request.path.starts_with("/api/") && !same_secret(request.authorization, "Bearer " + token))
    return 401;
  return 0;
}

}  // namespace pt
