/*
 * Checks GlobPattern in three ways: a table of patterns with known answers, a list of patterns
 * that must not compile, and random patterns compared with the system's fnmatch. A pattern is
 * compiled first, and only a successful result may be matched against text.
 */
#include "util/glob.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pt {
namespace {

// A pattern that does not compile fails the test here and then counts as no match, so a row that
// expects false cannot hide it. The error text is read only when the check fails.
bool matches(const std::string& pattern, const std::string& text) {
  auto compiled = GlobPattern::compile(pattern);
  EXPECT_TRUE(compiled) << pattern << ": " << compiled.error();
  return compiled && compiled->matches(text);
}

TEST(Glob, CaseTable) {
  struct Case {
    const char* pattern;
    const char* text;
    bool expected;
  } cases[] = {
      // Recursive wildcards.
      {"**/Cache/**", "Default/Cache/f", true},
      {"**/Cache/**", "Cache/f", true},
      {"**/Cache/**", "Default/Cache", false},
      {"**/Cache/**", "Cache", false},
      {"**/Cache/**", "a/b/Cache/c/d", true},
      {"**/Cache/**", "MyCache/f", false},
      {"**/*", "a", true},
      {"**/*", "a/b/c", true},
      {"**", "", true},
      {"**", "a/b", true},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/xb", false},
      {"a/**", "a", false},
      {"a/**", "a/x", true},
      {"/h/**/x.gem", "/h/x.gem", true},
      // Single wildcards cross "/" and match leading dots.
      {"*", "a/b", true},
      {"*", ".hidden", true},
      {"/h/*/c", "/h/a/b/c", true},
      {"?", "/", true},
      {"a?c", "a/c", true},
      {"?", "中", true},
      {"??", "中", false},
      {"[/]", "/", true},
      {"*.old", "x.old", true},
      {"*.old", "x.older", false},
      // Case-sensitive, anchored.
      {"cache", "Cache", false},
      {"Cache", "Cache/x", false},
      {"b", "ab", false},
      // Classes.
      {"[abc]", "b", true},
      {"[!abc]", "b", false},
      {"[!abc]", "d", true},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[^a]", "^", true},  // "^" is not a negation here
      {"[中文]", "文", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
}

TEST(Glob, CompileErrors) {
  for (const char* bad :
       {"[abc", "a[", "[!", "[]", "a**", "**a", "a/**b", "b**/c", "***", "x/***"}) {
    auto compiled = GlobPattern::compile(bad);
    ASSERT_FALSE(compiled) << bad;
    EXPECT_TRUE(compiled.error().starts_with("Pattern syntax error near position ")) << bad;
  }
}

// Without "**", the matcher agrees with fnmatch(3) with no flags (which also lets "*",
// "?" and classes match "/" and leading dots). Patterns avoid what fnmatch treats
// specially beyond that: backslash escapes, "[^" and "[.x.]" symbols.
TEST(Glob, AgreesWithFnmatchOnSingleWildcards) {
  // With the same standard library, the fixed seed repeats the same rounds, so a mismatch can be
  // reproduced.
  std::mt19937 rng(12345);
  const std::string pattern_alphabet = "ab./*?[]!-";
  const std::string text_alphabet = "ab./-]!";
  // Lengths start at 0, so empty patterns and empty texts are compared too.
  auto pick = [&](const std::string& alphabet, int max_len) {
    std::string s;
    int len = std::uniform_int_distribution<int>(0, max_len)(rng);
    for (int i = 0; i < len; ++i)
      s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return s;
  };
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string pattern = pick(pattern_alphabet, 7);
    if (pattern.find("**") != std::string::npos || pattern.find("[^") != std::string::npos ||
        pattern.find("[.") != std::string::npos)
      continue;
    auto compiled = GlobPattern::compile(pattern);
    if (!compiled) continue;  // fnmatch takes an unclosed "[" literally
    for (int k = 0; k < 8; ++k) {
      std::string text = pick(text_alphabet, 8);
      bool oracle = ::fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
      ASSERT_EQ(compiled->matches(text), oracle) << "'" << pattern << "' vs '" << text << "'";
      ++compared;
    }
  }
  // Guards against a run in which nearly all patterns were skipped. With 8 texts per pattern, more
  // than 6250 of the 20000 rounds must have reached the comparison.
  EXPECT_GT(compared, 50000);
}

}  // namespace
}  // namespace pt
