// Copies one day's log file to a place the user chose.
#include <cstdio>
#include <optional>

#include "commands/command_handlers.hpp"
#include "commands/export/export_target.hpp"
#include "lib/log_files.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/replace_file.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Reads digits after optional white space, as the "%Y-%m-%d" date parser does:
// at most `max_digits` of them, at least one.
std::optional<long long> take_number(std::string_view& s, std::size_t max_digits) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  std::size_t start = i;
  long long value = 0;
  while (i < s.size() && i - start < max_digits && s[i] >= '0' && s[i] <= '9') {
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  s.remove_prefix(i);
  return value;
}

bool is_leap(long long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// "%Y-%m-%d" naming a real day, written back in canonical form ("2026-5-6" ->
// "2026-05-06"); nullopt otherwise.
std::optional<std::string> canonical_date(std::string_view s) {
  auto year = take_number(s, 4);
  if (!year || s.empty() || s[0] != '-') return std::nullopt;
  s.remove_prefix(1);
  auto month = take_number(s, 2);
  if (!month || s.empty() || s[0] != '-') return std::nullopt;
  s.remove_prefix(1);
  auto day = take_number(s, 2);
  if (!day || !s.empty()) return std::nullopt;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (*month < 1 || *month > 12 || *day < 1) return std::nullopt;
  int last = days[*month - 1] + (*month == 2 && is_leap(*year) ? 1 : 0);
  if (*day > last) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", *year, *month, *day);
  return std::string(buf);
}

}  // namespace

Result<Json> cmd_export_log_for_date(AppContext&, ArgReader& args) {
  auto date_arg = args.required_text("date");
  if (!date_arg) return fail(date_arg.error());
  auto output_arg = args.required_text("outputPath");
  if (!output_arg) return fail(output_arg.error());

  auto date = canonical_date(trim_white_space(*date_arg));
  if (!date) return fail("请选择有效日期");
  auto source = log_file_for_date(*date);
  if (!source) return fail(source.error());
  if (!path_exists(*source)) return fail("没有找到 " + *date + " 的日志");
  std::string output = trim_white_space(*output_arg);
  if (output.empty()) return fail("请选择导出位置");
  if (auto target = check_export_target(output, &*source); !target) return fail(target.error());
  // The day's own log names itself: there is nothing to copy.
  if (names_source_file(output, *source)) return Json(output);
  auto folder = open_export_folder(output, "无法创建导出目录: ");
  if (!folder) return fail(folder.error());
  if (auto copied = copy_file_replacing_at(*source, folder->dir.get(), folder->name); !copied)
    return fail("导出日志失败: " + copied.error());
  return Json(output);
}

}  // namespace pt
