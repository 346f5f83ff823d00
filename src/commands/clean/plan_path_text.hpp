#pragma once
// The text checks of a one-click item's path (the uninstaller's checks of a path from
// the page): "路径不能为空", "路径包含控制字符", "路径必须是绝对路径",
// "路径不能包含上级目录跳转". Kept apart because the uninstaller's path guards and the
// removal module both name a canonical_path function.
#include <optional>
#include <string>
#include <string_view>

namespace pt {

std::optional<std::string> plan_path_text_error(std::string_view text);

}  // namespace pt
