/*
 * Compiles a pattern into a flat list of tokens and matches a text against them with a table
 * instead of backtracking. compile reads code points from left to right; matches takes the tokens
 * from last to first and keeps one row of answers, one for each text position. A further star
 * therefore costs one more pass over the text, not a new search.
 */
#include "util/glob.hpp"

#include "util/text.hpp"

namespace pt {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(next_code_point(text, pos));
  return out;
}

std::unexpected<std::string> syntax_error(std::size_t position, const char* what) {
  return fail("Pattern syntax error near position " + std::to_string(position) + ": " + what);
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  const auto cps = code_points(pattern);
  const std::size_t n = cps.size();
  GlobPattern out;
  auto& tokens = out.tokens_;
  std::size_t i = 0;
  while (i < n) {
    char32_t c = cps[i];
    if (c == '*') {
      std::size_t run = 0;
      while (i + run < n && cps[i + run] == '*') ++run;
      // Points at the third star, counting code points from 0: "a***" reports position 3.
      if (run > 2) return syntax_error(i + 2, "wildcards are either regular `*` or recursive `**`");
      if (run == 1) {
        tokens.push_back({Kind::any_text});
        ++i;
        continue;
      }
      bool at_start = i == 0 || cps[i - 1] == '/';
      bool at_end = i + 2 == n || cps[i + 2] == '/';
      if (!at_start || !at_end)
        return syntax_error(i, "recursive wildcards must form a single path component");
      bool leading = i == 0;
      bool trailing = i + 2 == n;
      if (leading && trailing) {
        tokens.push_back({Kind::any_text});
        i += 2;
      } else if (trailing) {
        // The "/" before it is already a literal token: "/**" needs something after it.
        tokens.push_back({Kind::any_nonempty});
        i += 2;
      } else {
        // "**/" at the start, or the "**/" of an interior "/**/": the separator after
        // it belongs to the optional prefix.
        tokens.push_back({Kind::any_dir_prefix});
        i += 3;
      }
      continue;
    }
    if (c == '?') {
      tokens.push_back({Kind::any_char});
      ++i;
      continue;
    }
    if (c == '[') {
      std::size_t j = i + 1;
      Token t{Kind::char_class};
      if (j < n && cps[j] == '!') {
        t.negated = true;
        ++j;
      }
      std::size_t first = j;
      bool closed = false;
      while (j < n) {
        if (cps[j] == ']' && j > first) {
          closed = true;
          break;
        }
        // A "-" makes a range only between two members: "[a-]" holds "a" and "-".
        if (j + 2 < n && cps[j + 1] == '-' && cps[j + 2] != ']') {
          t.ranges.emplace_back(cps[j], cps[j + 2]);
          j += 3;
        } else {
          t.ranges.emplace_back(cps[j], cps[j]);
          ++j;
        }
      }
      if (!closed) return syntax_error(i, "invalid range pattern");
      tokens.push_back(std::move(t));
      i = j + 1;
      continue;
    }
    tokens.push_back({Kind::literal, c});
    ++i;
  }
  return out;
}

bool GlobPattern::matches(std::string_view text_bytes) const {
  const auto text = code_points(text_bytes);
  const std::size_t n = text.size();
  // next[j]: tokens from i+1 on match text[j..]; filled from the last token backwards.
  std::vector<char> next(n + 1, 0), cur(n + 1, 0);
  // With no tokens left, only the empty rest at n matches.
  next[n] = 1;
  for (std::size_t ti = tokens_.size(); ti-- > 0;) {
    const Token& t = tokens_[ti];
    switch (t.kind) {
      case Kind::literal:
      case Kind::any_char:
      case Kind::char_class:
        for (std::size_t j = 0; j <= n; ++j) {
          bool ok = false;
          // These kinds use up one character, so they fail at j == n, where none is left.
          if (j < n && next[j + 1]) {
            char32_t c = text[j];
            if (t.kind == Kind::literal) {
              ok = c == t.ch;
            } else if (t.kind == Kind::any_char) {
              ok = true;
            } else {
              bool in = false;
              for (auto [lo, hi] : t.ranges)
                if (lo <= c && c <= hi) in = true;
              ok = in != t.negated;
            }
          }
          cur[j] = ok;
        }
        break;
      case Kind::any_text: {
        // Some k >= j with next[k]; going from the end, one flag carries the answer for all later
        // positions.
        char any = 0;
        for (std::size_t j = n + 1; j-- > 0;) {
          any = any || next[j];
          cur[j] = any;
        }
        break;
      }
      case Kind::any_nonempty: {
        char any = 0;  // some k > j
        for (std::size_t j = n + 1; j-- > 0;) {
          // Written before next[j] joins the flag, so an empty stretch does not count.
          cur[j] = any;
          any = any || next[j];
        }
        break;
      }
      case Kind::any_dir_prefix: {
        char any = 0;  // some k > j with text[k-1] == '/' and next[k]
        for (std::size_t j = n + 1; j-- > 0;) {
          cur[j] = next[j] || any;
          if (j > 0 && text[j - 1] == U'/' && next[j]) any = 1;
        }
        break;
      }
    }
    // Each token writes cur from 0 to n, so the old row left in it does no harm.
    std::swap(cur, next);
  }
  // All tokens against the whole text; an empty pattern matches only the empty text.
  return next[0];
}

}  // namespace pt
