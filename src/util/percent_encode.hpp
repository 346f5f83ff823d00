#pragma once
#include <string>
#include <string_view>

namespace pt {

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX, so a text placed in
// a path segment or query value cannot change the address around it.
std::string percent_encode(std::string_view text);

}  // namespace pt
