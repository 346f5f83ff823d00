#pragma once
// An application's diagnostic reports directly inside a report folder.
#include <optional>
#include <string>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "platform/plist_reader.hpp"

namespace pt {

// Reports named "{name}.", "{name}_" or "{name}-" followed by anything, with the
// extension crash, spin, diag or ips (case-sensitive). The name is the cleaned
// CFBundleExecutable when it has at least 3 bytes, else the display name without
// spaces (nothing when that is shorter than 3 bytes).
std::vector<std::string> find_crash_reports(const PlistReader& plist, const AppBundleInfo& app,
                                            const std::optional<std::string>& folder);

}  // namespace pt
