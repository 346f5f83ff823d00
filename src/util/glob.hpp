#pragma once
// Glob patterns of cleanup rules, presets and protection lists. Matching is anchored,
// case-sensitive and works on code points; "*", "?" and bracket classes also match
// "/" and a leading "."; "**" must be a whole path component:
//   leading "**/"  matches nothing or any text ending in "/",
//   "/**/"         matches "/" followed by nothing or any text ending in "/",
//   trailing "/**" matches "/" followed by at least one character,
//   "**" alone     matches anything.
// Classes: "[abc]", "[a-z]", "[!abc]"; a "]" right after "[" or "[!" is literal; an
// unclosed "[" does not compile. There are no escapes.
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace pt {

class GlobPattern {
 public:
  // Error text: "Pattern syntax error near position {}: {}".
  static Result<GlobPattern> compile(std::string_view pattern);
  bool matches(std::string_view text) const;

 private:
  enum class Kind { literal, any_char, any_text, any_dir_prefix, any_nonempty, char_class };
  struct Token {
    Kind kind = Kind::literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
  };
  std::vector<Token> tokens_;
};

}  // namespace pt
