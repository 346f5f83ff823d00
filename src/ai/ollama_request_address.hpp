#pragma once
// A second look at the address an "ollama" request is about to go to, through libcurl's
// own URL parser (the one that will use it), so a text read one way by the settings
// check and another way by libcurl still cannot leave the machine.
#include <string_view>

#include "util/result.hpp"

namespace pt {

// Fails with "Ollama 请求只允许发往 localhost/127.0.0.1:11434" unless the host is
// localhost or 127.0.0.1, the port 11434 and the scheme http.
Status check_ollama_request_address(std::string_view url);

}  // namespace pt
