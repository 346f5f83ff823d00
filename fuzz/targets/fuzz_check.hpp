#pragma once
// A broken property inside a fuzz target is a finding like a crash: it says what broke
// and aborts, so the driver keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pt::fuzz {

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", property);
  std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace pt::fuzz
