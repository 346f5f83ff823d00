#pragma once
// Status codes written as code, blank and the standard reason phrase ("404 Not Found"),
// whatever phrase the server sent.
#include <string>
#include <string_view>

namespace pt {

// The standard phrase, or "<unknown status code>".
std::string_view http_reason_phrase(long status);
// "404 Not Found".
std::string http_status_text(long status);

}  // namespace pt
