#pragma once
// The check of a path text that came from outside (the page, a plan, a rule) before
// anything looks it up on disk.
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// The first failing check's text: "路径不能为空", "路径包含控制字符",
// "路径必须是绝对路径", "路径不能包含上级目录跳转"; none when the text passes.
std::optional<std::string> validate_user_path(std::string_view text);

}  // namespace pt
