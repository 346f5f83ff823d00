#pragma once
// Keys that recognise an application's data by name: ASCII letters and digits only,
// lower-cased ("Google Chrome" gives "googlechrome").
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// The name trimmed, every trailing ".app" removed, then reduced as above.
std::string app_name_key(std::string_view name);
// Appends the key unless it is empty or already listed.
void push_app_name_key(std::vector<std::string>& keys, std::string_view name);

}  // namespace pt
