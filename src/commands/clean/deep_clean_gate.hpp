#pragma once
// The Full Disk Access gate of the one-click commands: anything but "granted" refuses
// the command with the probes' hint and logs why.
#include <string_view>

#include "util/result.hpp"

namespace pt {

struct AppContext;

// `log_message` is written as a warning with target "deep_clean"; `action` names the
// refused action in the hint ("生成一键清理计划").
Status deep_clean_access_gate(const AppContext& ctx, std::string_view log_message,
                              std::string_view action);

}  // namespace pt
