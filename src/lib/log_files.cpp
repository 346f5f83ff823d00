#include "lib/log_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/own_folder.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

std::string pad_right(std::string text, std::size_t width) {
  std::size_t n = code_point_count(text);
  if (n < width) text.append(width - n, ' ');
  return text;
}

// The text of one line as written to the day log and echoed.
std::string format_log_line(SystemTime now, std::string_view level, std::string_view source,
                            std::string_view target, std::string_view message,
                            const Json& context) {
  std::string upper = normalize_log_level(level);
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  std::string line = local_log_time(now) + " " + pad_right(upper, 5) + " " +
                     pad_right(std::string(source), 8) + " " +
                     // Collapsing the target too keeps a caller from forging extra lines.
                     pad_right(collapse_white_space(target), 24) + " " +
                     collapse_white_space(message);
  std::string ctx = log_context_text(context);
  if (!ctx.empty() && ctx != "null") line += " | " + ctx;
  line += '\n';
  return line;
}

struct DayLog {
  UniqueFd fd;
  std::string set_aside;  // the name a hard-linked day log was moved to, when one was
};

// A day log with more than one link shares its inode with a file elsewhere (a hard link
// planted in the logs folder): it is renamed aside, when the name still holds that
// inode, so the lines go to a fresh file and the other file keeps its bytes.
Result<std::string> set_linked_log_aside(int dir, const std::string& name, const struct stat& st) {
  struct stat now {};
  if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return fail(os_error_text(errno));
  if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return std::string();  // already gone
  std::string aside = name + ".linked-" + file_name_stamp();
  if (::renameat(dir, name.c_str(), dir, aside.c_str()) != 0) return fail(os_error_text(errno));
  return aside;
}

// The day's file, opened for appending only when the logs folder is a real folder
// (not a link) and the file itself is a regular file with one link, reached without a
// link: a link planted there must not carry log lines to a file elsewhere.
Result<DayLog> open_day_log(const std::string& folder, const std::string& name) {
  auto opened = open_own_folder(folder);
  if (!opened) return fail(opened.error());
  UniqueFd dir = std::move(*opened);
  DayLog out;
  // Twice at most: a hard-linked file is set aside once, then a fresh one is created.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFd fd(::openat(dir.get(), name.c_str(),
                         O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                         0666));
    if (!fd.valid()) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_nlink <= 1) {
      out.fd = std::move(fd);
      return out;
    }
    auto aside = set_linked_log_aside(dir.get(), name, st);
    if (!aside) return fail(aside.error());
    if (!aside->empty()) out.set_aside = *aside;
  }
  return fail("the day log has more than one link");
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
  std::string line = format_log_line(now, lvl, source, target, message, context);

  std::FILE* echo = (lvl == "warn" || lvl == "error") ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), echo);
  std::fflush(echo);

  auto log = open_day_log(*dir, format_local(now, "%Y-%m-%d") + ".txt");
  if (!log) return fail(log.error());
  if (!log->set_aside.empty()) {
    // Told first in the fresh file, where whoever reads the day's log looks.
    std::string note =
        format_log_line(now, "error", "backend", "logs",
                        "Day log had more than one link; moved aside and started afresh",
                        Json{{"movedTo", log->set_aside}});
    std::fwrite(note.data(), 1, note.size(), stderr);
    line = note + line;
  }
  ssize_t n = ::write(log->fd.get(), line.data(), line.size());
  if (n < 0) return fail(os_error_text(errno));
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
