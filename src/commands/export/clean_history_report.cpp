/*
 * Renders one history entry as plain text by collecting lines in a list and joining them at the
 * end. Text fields of the entry pass through the escaper first, so one record stays on one line
 * whatever its names or paths contain.
 */
#include "commands/export/clean_history_report.hpp"

#include <cstdio>
#include <vector>

#include "util/text.hpp"

namespace pt {

std::string escape_report_field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    // Moves pos past the code point, so start and pos enclose its original bytes.
    char32_t c = next_code_point(text, pos);
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (!control) {
      // Copies the source bytes instead of encoding the code point again.
      out.append(text.substr(start, pos - start));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

std::string clean_history_report_text(const CleanHistoryEntry& e) {
  // f escapes a text field and n prints a number; a new text field should go through f as well.
  auto f = [](std::string_view s) { return escape_report_field(s); };
  auto n = [](std::uint64_t v) { return std::to_string(v); };
  std::vector<std::string> lines;
  auto line = [&](std::string text) { lines.push_back(std::move(text)); };
  line("Pellacor Tarnel 清理报告");
  line("记录 ID: " + f(e.id));
  line("类型: " + f(e.kind));
  line("标题: " + f(e.title));
  line("完成时间: " + f(e.completed_at));
  line("释放空间: " + n(e.freed_bytes) + " bytes");
  line("项目数: " + n(e.item_count));
  line("成功: " + n(e.succeeded_count));
  line("失败: " + n(e.failed_count));
  line("");
  line("成功项");
  // An empty list also gets this line when every item failed, since only removed items are stored.
  if (e.items.empty()) line("- 旧版本记录未保存成功项明细");
  for (const auto& item : e.items)
    line("- " + f(item.name) + " | " + n(item.size) + " bytes | " +
         std::string(safety_text(item.safety)) + " | " + f(item.kind) +
         " | rule=" + (item.rule_id ? f(*item.rule_id) : "-") + "@" +
         (item.rule_version ? f(*item.rule_version) : "-") + " | " + f(item.path));
  line("");
  line("失败项");
  if (e.failures.empty()) line("- 无");
  for (const auto& failure : e.failures)
    line("- " + f(failure.item_id) + " | " + f(failure.reason) + " | " + f(failure.path));
  line("");
  line("涉及规则版本");
  if (e.rules.empty()) line("- 无规则引用或旧版本记录未保存");
  // The count is the number stored with the rule reference, not one recomputed from the items
  // above.
  for (const auto& rule : e.rules)
    line("- " + f(rule.rule_id) + "@" + f(rule.rule_version) + " | " + n(rule.item_count) + " 项");
  line("");
  line("客服排查信息");
  line("- 请同时附上当天运行日志。");
  line("- 若用户质疑删除内容，优先核对成功项路径、失败原因和规则版本。");
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before every line but the first, so three lines get two line breaks.
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace pt
