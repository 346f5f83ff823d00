// The strict JSON reader: any text is read or refused with a message; what it reads is
// written (compact, pretty, sorted) and read back to the same value.
#include "fuzz_check.hpp"
#include "util/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  const std::string_view text = pt::fuzz::as_text(data, size);
  for (bool repeated_keys : {false, true}) {
    pt::ParseOptions options;
    options.allow_duplicate_top_keys = repeated_keys;
    options.max_depth = 64;
    auto value = pt::parse_json(text, options);
    if (!value) {
      check(!value.error().message.empty(), "a refusal carries a message");
      continue;
    }
    for (const std::string& written : {pt::to_compact(*value), pt::to_pretty(*value)}) {
      auto again = pt::parse_json(written, options);
      check(again.has_value(), "written JSON reads again");
      check(*again == *value, "written JSON reads as the same value");
    }
    auto sorted_again = pt::parse_json(pt::to_compact(pt::sorted(*value)), options);
    check(sorted_again.has_value(), "sorted JSON reads again");
    check(pt::sorted(*sorted_again) == pt::sorted(*value), "sorting keeps every member");
  }
  return 0;
}
