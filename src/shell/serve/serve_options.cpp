#include "shell/serve/serve_options.hpp"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pt {
namespace {

std::string random_token() {
  unsigned char b[32];
  std::size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string out;
  char hex[3];
  for (unsigned char c : b) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out;
}

}  // namespace

Result<ServeOptions> parse_serve_options(int argc, char** argv) {
  ServeOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--port" || a == "--system-root") && i + 1 >= argc) return fail(a + " needs a value");
    if (a == "--port") {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      if (!end || *end || p < 0 || p > 65535) return fail("invalid port");
      o.port = static_cast<int>(p);
    } else if (a == "--system-root") {
      o.system_root = argv[++i];
      if (o.system_root.empty() || o.system_root[0] != '/')
        return fail("--system-root needs an absolute folder");
    } else {
      return fail("unknown option " + a +
                  "\nusage: pellacor-tarnel-serve [--port N] [--system-root DIR]");
    }
  }
  const char* env = std::getenv("PELLACOR_SERVE_TOKEN");
  if (env) {
    if (std::strlen(env) < 16) return fail("PELLACOR_SERVE_TOKEN must hold at least 16 characters");
    o.token = env;
  } else {
    o.token = random_token();
  }
  return o;
}

}  // namespace pt
