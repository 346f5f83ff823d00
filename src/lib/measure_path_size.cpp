#include "lib/measure_path_size.hpp"

#include <limits>

#include "platform/process_runner.hpp"
#include "util/app_paths.hpp"
#include "util/fs/file_identity.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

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

std::optional<std::uint64_t> parse_du_kilobytes(std::string_view output) {
  std::string token = first_token(output);
  std::string_view digits = token;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    unsigned d = static_cast<unsigned>(c - '0');
    if (value > (kMax - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return saturating_mul(value, 1024);
}

std::uint64_t measure_path_size(const std::string& path, std::uint64_t cap, ProcessRunner* runner,
                                const std::string& du_program) {
  auto facts = stat_facts(path);
  if (runner && facts && facts->is_dir()) {
    auto out = runner->run(du_program, {"-skP", "--", path}, kDuTimeout);
    if (out) {
      if (auto bytes = parse_du_kilobytes(out->out)) return *bytes;
    }
  }
  return path_size(path, cap);
}

}  // namespace pt
