#include "lib/log_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

std::string pad_right(std::string text, std::size_t width) {
  std::size_t n = code_point_count(text);
  if (n < width) text.append(width - n, ' ');
  return text;
}

}  // namespace

std::string normalize_log_level(std::string_view level) {
  std::string l = ascii_lower(level);
  if (l == "trace" || l == "debug" || l == "error") return l;
  if (l == "warn" || l == "warning") return "warn";
  return "info";
}

Result<std::string> log_dir() {
  auto dir = app_data_dir();
  if (!dir) return dir;
  return path_join(*dir, "logs");
}

Result<std::string> log_file_for_date(const std::string& date) {
  auto dir = log_dir();
  if (!dir) return dir;
  return path_join(*dir, date + ".txt");
}

std::string log_context_text(const Json& context) {
  if (context.is_null()) return "";
  if (context.is_string()) return collapse_white_space(context.get<std::string>());
  try {
    return collapse_white_space(to_compact(sorted(context)));
  } catch (...) {
    return "[context]";
  }
}

Status write_log_line(std::string_view level, std::string_view source, std::string_view target,
                      std::string_view message, const Json& context) {
  auto dir = log_dir();
  if (!dir) return fail(dir.error());
  if (auto s = create_dirs(*dir); !s) return s;
  // One clock read names the file and stamps the line, so they never disagree.
  auto now = std::chrono::system_clock::now();
  std::string lvl = normalize_log_level(level);
  std::string upper = lvl;
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  std::string line = local_log_time(now) + " " + pad_right(upper, 5) + " " +
                     pad_right(std::string(source), 8) + " " +
                     // Collapsing the target too keeps a caller from forging extra lines.
                     pad_right(collapse_white_space(target), 24) + " " +
                     collapse_white_space(message);
  std::string ctx = log_context_text(context);
  if (!ctx.empty() && ctx != "null") line += " | " + ctx;
  line += '\n';

  std::FILE* echo = (lvl == "warn" || lvl == "error") ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), echo);
  std::fflush(echo);

  std::string file = path_join(*dir, format_local(now, "%Y-%m-%d") + ".txt");
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  ssize_t n = ::write(fd, line.data(), line.size());
  int e = errno;
  ::close(fd);
  if (n < 0) return fail(os_error_text(e));
  return {};
}

void log_backend(std::string_view level, std::string_view target, std::string_view message,
                 const Json& context) noexcept {
  try {
    (void)write_log_line(level, "backend", target, message, context);
  } catch (...) {
  }
}

}  // namespace pt
