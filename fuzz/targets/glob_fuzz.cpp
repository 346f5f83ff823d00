// The glob matcher: input is "pattern\ntext". Any pattern compiles or is refused with
// its syntax text; a pattern without wildcards matches exactly itself, and "?" per
// code point matches any text of that length.
#include <string>

#include "fuzz_check.hpp"
#include "util/glob.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  const std::string_view input = pt::fuzz::as_text(data, size);
  const std::size_t split = input.find('\n');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  auto glob = pt::GlobPattern::compile(pattern);
  if (!glob) {
    check(glob.error().starts_with("Pattern syntax error near position "), "the syntax text");
    return 0;
  }
  const bool matched = glob->matches(text);
  const bool both_valid = pt::is_valid_utf8(pattern) && pt::is_valid_utf8(text);
  if (both_valid && pattern.find_first_of("*?[") == std::string_view::npos)
    check(matched == (pattern == text), "a pattern without wildcards matches only itself");

  auto self = pt::GlobPattern::compile(text);
  if (both_valid && self && text.find_first_of("*?[") == std::string_view::npos)
    check(self->matches(text), "a plain text matches itself");

  const std::size_t length = pt::code_point_count(text);
  auto any_length = pt::GlobPattern::compile(std::string(length, '?'));
  check(any_length && any_length->matches(text), "one ? per code point matches");
  auto star = pt::GlobPattern::compile("*");
  check(star && star->matches(text), "* matches anything");
  return 0;
}
