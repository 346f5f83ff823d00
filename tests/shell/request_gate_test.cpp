/*
 * Checks the gate that decides whether a local request is answered. The host is checked first,
 * together with the origin if one was sent, and a mismatch gives 403; only then do paths below
 * /api/ need the bearer token, and its absence gives 401. A status of 0 means that the request may
 * go on. The secret comparison is also tested on its own.
 */
#include "shell/request_gate.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// An absent origin and an empty one are different cases: without the header a request can pass,
// while an empty value is refused with 403.
struct Case {
  const char* why;
  std::string host;
  std::optional<std::string> origin;
  std::string path;
  std::string authorization;
  int status;
};

TEST(RequestGate, LetsOnlyTheOwnPageThrough) {
  RequestGate gate{8123, kToken};
  // The scheme and its space take 7 characters, so the 20-character prefix used below holds only
  // 13 of the token's 32. The last case swaps the final f for an e, which keeps the length right.
  const std::string bearer = std::string("Bearer ") + kToken;
  const Case cases[] = {
      {"the page itself", "127.0.0.1:8123", std::nullopt, "/index.html", "", 0},
      {"by name", "localhost:8123", "http://localhost:8123", "/", "", 0},
      {"an API call", "127.0.0.1:8123", "http://127.0.0.1:8123", "/api/events", bearer, 0},
      {"mixed host and origin forms", "localhost:8123", "http://127.0.0.1:8123", "/api/x", bearer,
       0},
      {"not an API path", "127.0.0.1:8123", std::nullopt, "/api", "", 0},
      {"another port", "127.0.0.1:8124", std::nullopt, "/", "", 403},
      {"no port", "127.0.0.1", std::nullopt, "/", "", 403},
      {"no host", "", std::nullopt, "/", "", 403},
      {"a rebound name", "evil.example:8123", std::nullopt, "/", "", 403},
      {"host case differs", "LOCALHOST:8123", std::nullopt, "/", "", 403},
      {"foreign origin", "127.0.0.1:8123", "http://evil.example", "/", "", 403},
      {"origin null", "127.0.0.1:8123", "null", "/", "", 403},
      {"empty origin", "127.0.0.1:8123", "", "/", "", 403},
      {"https origin", "127.0.0.1:8123", "https://127.0.0.1:8123", "/", "", 403},
      {"origin with a slash", "127.0.0.1:8123", "http://127.0.0.1:8123/", "/", "", 403},
      {"host refused before the token", "evil.example:8123", std::nullopt, "/api/x", "", 403},
      {"no token", "127.0.0.1:8123", std::nullopt, "/api/invoke/scan", "", 401},
      {"the bare token", "127.0.0.1:8123", std::nullopt, "/api/x", kToken, 401},
      {"lower-case scheme", "127.0.0.1:8123", std::nullopt, "/api/x",
       std::string("bearer ") + kToken, 401},
      {"a prefix of the token", "127.0.0.1:8123", std::nullopt, "/api/x", bearer.substr(0, 20),
       401},
      {"the token and more", "127.0.0.1:8123", std::nullopt, "/api/x", bearer + "0", 401},
      {"one character off", "127.0.0.1:8123", std::nullopt, "/api/x",
       bearer.substr(0, bearer.size() - 1) + "e", 401},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> origin;
    // The view points into the case's own string, which lives through the check.
    if (c.origin) origin = *c.origin;
    EXPECT_EQ(gate.check(GateRequest{c.host, origin, c.path, c.authorization}), c.status) << c.why;
  }
}

TEST(SameSecret, EqualOnlyForTheSameBytes) {
  // The explicit length keeps the NUL in the last entry, so both texts are three bytes long and
  // only the middle byte differs.
  const struct {
    std::string given, secret;
    bool same;
  } cases[] = {
      {"", "", true},         {"abc", "abc", true},
      {"abd", "abc", false},  {"ab", "abc", false},
      {"abcd", "abc", false}, {"", "abc", false},
      {"abc", "", false},     {std::string("a\0c", 3), "abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_secret(c.given, c.secret), c.same) << c.given << " / " << c.secret;
}

}  // namespace
}  // namespace pt
