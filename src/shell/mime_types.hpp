#pragma once
#include <string_view>

namespace pt {

// Content type of an embedded asset, by extension.
std::string_view mime_type_for(std::string_view path);

}  // namespace pt
