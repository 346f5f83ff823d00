/*
 * Measures one path by trying sources in a fixed order. An .app path first asks Spotlight through
 * mdls; a file or link is sized from its own metadata; other paths go to du, then to the built-in
 * walk. The helpers return no value when a program is unavailable or fails, which lets the next
 * source take over.
 */
#include "apps/uninstall_size.hpp"

#include <sys/stat.h>

#include <limits>
#include <optional>

#include "lib/measure_path_size.hpp"
#include "util/app_paths.hpp"
#include "util/path_parts.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

// The programs have no time limit of their own; this only keeps a hung one from
// holding the job forever.
constexpr std::chrono::minutes kProgramTimeout{30};

// 1 becomes 1024, 1024 stays, 1025 becomes 2048. Near the top of the range the addition saturates
// instead of wrapping to a small size.
std::uint64_t round_up_1024(std::uint64_t n) {
  std::uint64_t rest = n % 1024;
  if (rest == 0) return n;
  return saturating_add(n, 1024 - rest);
}

std::optional<std::uint64_t> bundle_logical_size(const UninstallEnv& env, const std::string& path) {
  if (!env.system_programs) return std::nullopt;
  auto out = env.system_programs->run("mdls", {"-name", "kMDItemLogicalSize", "-raw", path},
                                      kProgramTimeout);
  if (!out || out->exit_code != 0) return std::nullopt;
  // Output that is not a plain decimal, or a zero, counts as no answer, so the caller goes on to
  // the next source.
  auto value = parse_unsigned_decimal(trim_white_space(lossy_utf8(out->out)));
  if (!value || *value == 0) return std::nullopt;
  // Rounds down to whole KiB, unlike the file branch: 5000 becomes 4096.
  return *value / 1024 * 1024;
}

std::optional<std::uint64_t> du_size(const UninstallEnv& env, const std::string& path) {
  if (!env.runner) return std::nullopt;
  auto out = env.runner->run(env.du_program, du_arguments(path), kProgramTimeout);
  // A non-zero exit discards the output even if a total was printed, because du also exits that
  // way when it could not read part of the tree.
  if (!out || out->exit_code != 0) return std::nullopt;
  return parse_du_kilobytes(out->out);
}

}  // namespace

std::uint64_t measure_uninstall_size(const UninstallEnv& env, const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return 0;
  if (auto ext = path_extension(path); ext && ascii_lower(*ext) == "app")
    if (auto size = bundle_logical_size(env, path)) return *size;
  struct stat own {};
  bool own_ok = ::lstat(path.c_str(), &own) == 0;
  // The two stat results differ for a link: a link to a folder is charged with the link's own few
  // bytes, not the folder's contents.
  if (S_ISREG(st.st_mode) || (own_ok && S_ISLNK(own.st_mode)))
    return own_ok ? round_up_1024(static_cast<std::uint64_t>(own.st_size)) : 0;
  if (auto size = du_size(env, path)) return *size;
  return path_size(path, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace pt
