#pragma once
// A minimal page served in place of index.html when the build carries no web page
// (ui/dist empty): it proves the bridge on either transport by logging a start-up
// line through log_frontend, showing the version and listing the events it receives.
#include <string_view>

namespace pt {

std::string_view fallback_index_html();

}  // namespace pt
