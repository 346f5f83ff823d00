/*
 * Runs the checks in a fixed order and reports just the first failure, so the order decides which
 * message a text with several faults gets.
 */
#include "removal/user_path_text.hpp"

#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

std::optional<std::string> validate_user_path(std::string_view text) {
  if (trim_white_space(text).empty()) return "路径不能为空";
  std::string lossy = lossy_utf8(text);
  for (std::size_t pos = 0; pos < lossy.size();) {
    char32_t c = next_code_point(lossy, pos);
    if (c <= 31 || (c >= 127 && c <= 159)) return "路径包含控制字符";
  }
  if (!text.starts_with('/')) return "路径必须是绝对路径";
  // Whole components are compared: "/a/../b" fails, "/a/..b" passes.
  for (auto part : path_components(text))
    if (part == "..") return "路径不能包含上级目录跳转";
  return std::nullopt;
}

}  // namespace pt
