#pragma once
#include <string>
#include <vector>

namespace pt {

// Routing for tests only, held in the application context and empty in the programs:
// libcurl CONNECT_TO entries ("HOST:PORT:127.0.0.1:PORT") send a fixed address such as
// the local Ollama one to a test server while the address, the Host header and every
// check stay as in the product; `ca_file` trusts a test's own TLS certificate.
struct HttpTestRoutes {
  std::vector<std::string> connect_to;
  std::string ca_file;
};

}  // namespace pt
