#pragma once
#include <string>
#include <vector>

#include "util/result.hpp"

namespace pt {

struct ServeOptions {
  int port = 0;
  std::string system_root;
  std::string token;
  // Tests only: "HOST:PORT:127.0.0.1:PORT" entries that send the AI requests for a fixed
  // address (the local Ollama one) to a test server on loopback.
  std::vector<std::string> test_connect_to;
};

// Reads the command line and PELLACOR_SERVE_TOKEN (at least 16 characters; otherwise
// 32 random bytes in hex).
Result<ServeOptions> parse_serve_options(int argc, char** argv);

}  // namespace pt
