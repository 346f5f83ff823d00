#pragma once
// The browser server's gate, checked before any handler runs: only this server's own
// page may use it.
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// What the gate reads of a request (header values as received; the path decoded).
struct GateRequest {
  std::string_view host;
  std::optional<std::string_view> origin;  // absent when the request has no Origin
  std::string_view path;
  std::string_view authorization;
};

struct RequestGate {
  int port = 0;
  std::string token;

  // The right Host, no foreign Origin, and for /api/ the bearer token. Answers the
  // refusal status (403 or 401), or 0 to let the request through.
  int check(const GateRequest& request) const;
};

// Compares without an early exit, so the answer time says nothing about the secret.
bool same_secret(std::string_view given, std::string_view secret);

}  // namespace pt
