// du's output: the first token as a count of kilobytes. Any output is read or refused;
// a count is a multiple of 1024 or saturated, and blanks before it change nothing.
#include <limits>
#include <string>

#include "fuzz_check.hpp"
#include "lib/measure_path_size.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  const std::string_view output = pt::fuzz::as_text(data, size);
  auto bytes = pt::parse_du_kilobytes(output);
  check(pt::parse_du_kilobytes(" \t\n\xe2\x80\x83" + std::string(output)) == bytes,
        "leading blanks change nothing");
  if (!bytes) return 0;
  check(*bytes % 1024 == 0 || *bytes == std::numeric_limits<std::uint64_t>::max(),
        "whole kilobytes, or saturated");
  return 0;
}
