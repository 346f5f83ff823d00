#pragma once
// Response bodies as UTF-8 text: decoded by the charset their Content-Type declares
// (UTF-8 when none is declared or the label is unknown); undecodable bytes become U+FFFD.
#include <string>
#include <string_view>

namespace pt {

// The charset parameter of a Content-Type value, lower-cased; "" when absent.
std::string content_type_charset(std::string_view content_type);
std::string decode_body_text(std::string_view body, std::string_view content_type);

}  // namespace pt
