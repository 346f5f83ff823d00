// The property-list reader (XML and binary forms through libplist): any bytes are read
// into a value tree or refused, without a crash, a leak or a runaway.
#include "fuzz_check.hpp"
#include "platform/libplist_reader.hpp"

namespace {

std::size_t count_values(const pt::PlistValue& v) {
  std::size_t n = 1;
  for (const auto& item : v.items) n += count_values(item);
  for (const auto& [key, value] : v.entries) n += count_values(value);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  static const pt::LibplistReader reader;
  auto value = reader.parse(pt::fuzz::as_text(data, size));
  if (!value) return 0;
  check(count_values(*value) >= 1, "a tree of values");
  if (value->is_dict())
    for (const auto& [key, entry] : value->entries)
      check(value->find(key) != nullptr, "every stored key is found");
  return 0;
}
