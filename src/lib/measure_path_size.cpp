/*
 * Measures a path by running du when it is a folder and a runner is given, and otherwise through
 * the capped path_size. measure_path_size tries du_folder_size first, which checks the folder,
 * runs the program and passes its output to parse_du_kilobytes. An empty optional from that chain
 * is what triggers the fallback, so a du failure never reaches the caller as an error.
 */
#include "lib/measure_path_size.hpp"

#include "platform/process_runner.hpp"
#include "util/app_paths.hpp"
#include "util/fs/file_identity.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

// du reads every entry of the tree; a very large tree may take minutes.
constexpr std::chrono::minutes kDuTimeout{10};

std::string first_token(std::string_view text) {
  std::string token;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t before = pos;
    bool blank = is_white_space(next_code_point(text, pos));
    if (blank && !token.empty()) break;
    if (!blank) token.append(text.substr(before, pos - before));
  }
  return token;
}

}  // namespace

// The output "12\t/tmp/a" gives the token "12" and so 12 * 1024 = 12288 bytes.
std::optional<std::uint64_t> parse_du_kilobytes(std::string_view output) {
  auto kilobytes = parse_unsigned_decimal(first_token(output));
  if (!kilobytes) return std::nullopt;
  return saturating_mul(*kilobytes, 1024);
}

std::vector<std::string> du_arguments(const std::string& path) {
  return {"-skP", "--", path};
}

std::optional<std::uint64_t> du_folder_size(const std::string& path, ProcessRunner* runner,
                                            const std::string& du_program) {
  if (!runner) return std::nullopt;
  auto facts = stat_facts(path);
  if (!facts || !facts->is_dir()) return std::nullopt;
  auto out = runner->run(du_program, du_arguments(path), kDuTimeout);
  if (!out) return std::nullopt;
  return parse_du_kilobytes(out->out);
}

std::uint64_t measure_path_size(const std::string& path, std::uint64_t cap, ProcessRunner* runner,
                                const std::string& du_program) {
  // The cap does not apply to du's answer; it limits the fallback alone.
  if (auto bytes = du_folder_size(path, runner, du_program)) return *bytes;
  return path_size(path, cap);
}

}  // namespace pt
