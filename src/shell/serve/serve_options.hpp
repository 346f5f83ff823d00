#pragma once
#include <string>

#include "util/result.hpp"

namespace pt {

struct ServeOptions {
  int port = 0;
  std::string system_root;
  std::string token;
};

// Reads the command line and PELLACOR_SERVE_TOKEN (at least 16 characters; otherwise
// 32 random bytes in hex).
Result<ServeOptions> parse_serve_options(int argc, char** argv);

}  // namespace pt
