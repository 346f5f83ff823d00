/*
 * Turns the command line and one environment variable into a ServeOptions, stopping at the first
 * bad argument with its error text. The small checkers above the parser judge text only and never
 * resolve a name or open anything. The token is settled last, after all arguments have passed.
 */
#include "shell/serve/serve_options.hpp"

#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pt {
namespace {

std::string random_token() {
  unsigned char b[32];
  std::size_t got = 0;
  while (got < sizeof b) {
    // getrandom may deliver fewer bytes than asked, so the loop continues from where it stopped.
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string out;
  // Two digits and the terminating NUL; "%02x" keeps the leading zero, so byte 10 gives "0a" and
  // the token is 64 characters.
  char hex[3];
  for (unsigned char c : b) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out;
}

constexpr const char* kUsage =
    "usage: pellacor-tarnel-serve [--port N] [--system-root DIR] [--test-connect-to "
    "HOST:PORT:127.0.0.1:PORT]";

bool is_port(std::string_view text) {
  // The length limit keeps std::stoi from overflowing: at most 99999 reaches it, which the range
  // check then refuses.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::stoi(std::string(text)) <= 65535;
}

// Only a redirection onto this machine's loopback, so the option can never send a
// request elsewhere.
bool is_loopback_connect_to(std::string_view entry) {
  constexpr std::string_view kTarget = ":127.0.0.1:";
  auto at = entry.find(kTarget);
  if (at == std::string_view::npos) return false;
  std::string_view from = entry.substr(0, at);
  std::string_view to_port = entry.substr(at + kTarget.size());
  auto colon = from.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || !is_port(from.substr(colon + 1)))
    return false;
  // A colon is refused here too, so the host cannot hold a further port or an IPv6 address.
  for (char c : from.substr(0, colon))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
  return is_port(to_port);
}

}  // namespace

Result<ServeOptions> parse_serve_options(int argc, char** argv) {
  ServeOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Checked before the branches, because each of them reads argv[++i] unconditionally.
    if ((a == "--port" || a == "--system-root" || a == "--test-connect-to") && i + 1 >= argc)
      return fail(a + " needs a value");
    if (a == "--port") {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      // `*end` refuses trailing text such as "80x"; a number too big for long is clamped by strtol
      // and fails the range check.
      if (!end || *end || p < 0 || p > 65535) return fail("invalid port");
      o.port = static_cast<int>(p);
    } else if (a == "--system-root") {
      o.system_root = argv[++i];
      if (o.system_root.empty() || o.system_root[0] != '/')
        return fail("--system-root needs an absolute folder");
    } else if (a == "--test-connect-to") {
      std::string entry = argv[++i];
      if (!is_loopback_connect_to(entry))
        return fail("--test-connect-to needs HOST:PORT:127.0.0.1:PORT");
      o.test_connect_to.push_back(entry);
    } else {
      return fail("unknown option " + a + "\n" + kUsage);
    }
  }
  const char* env = std::getenv("PELLACOR_SERVE_TOKEN");
  if (env) {
    // A variable that is set but empty is refused as well, rather than replaced by a random token.
    if (std::strlen(env) < 16) return fail("PELLACOR_SERVE_TOKEN must hold at least 16 characters");
    o.token = env;
  } else {
    o.token = random_token();
  }
  return o;
}

}  // namespace pt
