/*
 * Runs the path checks from one table: each row names a guard, an input and the expected text, and
 * run turns the guard's answer into that text. SetUp first lays out folders and links in a
 * temporary home and system root, because several answers depend on what is on disk, while the
 * prefs member supplies the excluded and whitelisted paths. A separate test covers dedupe_paths.
 */
#include "apps/path_guards.hpp"

#include <gtest/gtest.h>

#include "lib/prefs.hpp"
#include "support/bundle_fixture.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

// Protected and ProtectedHere call the same function. The first passes a default SystemRoots, so
// that plain paths such as /Library can be tested; the second passes the fixture's root.
enum class Guard {
  Validate,
  Protected,
  ProtectedHere,
  UserData,
  AppBundle,
  AllowedBundle,
  Excluded
};

// Members are initialised in the order they are declared, and roots takes its folder from home, so
// home has to stay above it.
class PathGuards : public ::testing::Test {
 protected:
  test::TempHome home;
  SystemRoots roots{home.root() + "/sys"};
  Prefs prefs = [] {
    Prefs p = default_prefs();
    // The blank entry must match nothing, which the ~/Other row checks. The whitelist entry below
    // starts with a space and still has to cover ~/Documents/Keep/a; both lists feed the same
    // guard.
    p.excludedPaths = {"~/Library/Caches/Foo", "  "};
    p.cleanWhitelistPaths = {" ~/Documents/Keep"};
    return p;
  }();

  void SetUp() override {
    for (const char* bundle :
         {"sys/Applications/Foo.app", "sys/System/Applications/Safari.app",
          "sys/Applications/NotApp", "home/Applications/Foo.app", "home/Applications/Case.APP",
          "home/Downloads/X.app", "home/Library/Caches/Foo/x"})
      test::make_dirs(home.root() + "/" + bundle);
    // A plain file with the right suffix: a bundle has to be a folder, so the expected answer is
    // no.
    test::write_file(home.path("Applications/file.app"));
    test::make_link(home.path("Applications/link.app"), home.path("Applications/Foo.app"));
    // Both links sit in an allowed folder but lead out of it, one to Downloads and one to the
    // system's own applications. They expect "no", so the guard has to judge where a link ends.
    test::make_link(roots.resolve("/Applications/Escape.app"), home.path("Downloads/X.app"));
    test::make_link(roots.resolve("/Applications/Sys.app"),
                    roots.resolve("/System/Applications/Safari.app"));
    // A path below ViaLink shares no text with the excluded Caches/Foo; it counts as excluded only
    // once the link is followed.
    test::make_link(home.path("Library/Application Support/ViaLink"),
                    home.path("Library/Caches/Foo"));
  }

  // "~" stands for the home folder, "@" for the system root folder.
  std::string expand(const std::string& text) const {
    // The mark counts only as the first character, so absolute inputs pass through unchanged.
    if (text.starts_with("~")) return home.home() + text.substr(1);
    if (text.starts_with("@")) return roots.prefix() + text.substr(1);
    return text;
  }

  // Validate gets the raw input, so its rows arrive byte for byte; it returns an error text or
  // nothing, and nothing becomes "ok". The other guards get the expanded path, and their booleans
  // become yes or no so that one expected column fits them all.
  std::string run(Guard guard, const std::string& input) const {
    auto yes_no = [](bool b) { return std::string(b ? "yes" : "no"); };
    std::string path = expand(input);
    switch (guard) {
      case Guard::Validate:
        return validate_user_path(input).value_or("ok");
      case Guard::Protected:
        return yes_no(is_protected_system_path(SystemRoots(), path));
      case Guard::ProtectedHere:
        return yes_no(is_protected_system_path(roots, path));
      case Guard::UserData:
        return yes_no(is_user_data_path(path));
      case Guard::AppBundle:
        return yes_no(is_app_bundle(path));
      case Guard::AllowedBundle:
        return yes_no(is_allowed_app_bundle_path(roots, path));
      case Guard::Excluded:
        return yes_no(is_excluded_by_prefs(path, prefs));
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "";
  }
};

// Many rows come in pairs around a boundary: /Library is protected and /Libraryx is not,
// Caches/Foo is excluded and Caches/FooBar is not, because a prefix has to end at a separator. For
// the same reason "/a/..b/c." is valid: only a whole ".." component is refused.
TEST_F(PathGuards, TableOfCases) {
  struct Case {
    Guard guard;
    // A lone tab counts as blank and is reported as empty, while a tab inside a path is a control
    // character. " /a" is not trimmed and so is not absolute.
    std::string input;
    std::string expected;
  } cases[] = {
      {Guard::Validate, "", "路径不能为空"},
      {Guard::Validate, "   ", "路径不能为空"},
      {Guard::Validate, "\t", "路径不能为空"},
      {Guard::Validate, " /a", "路径必须是绝对路径"},
      {Guard::Validate, "Applications/Foo.app", "路径必须是绝对路径"},
      {Guard::Validate, "/a/../b", "路径不能包含上级目录跳转"},
      {Guard::Validate, "/a/..", "路径不能包含上级目录跳转"},
      {Guard::Validate, "/a\tb", "路径包含控制字符"},
      {Guard::Validate, "/a/\u0085b", "路径包含控制字符"},
      {Guard::Validate, "a\x7f/../b", "路径包含控制字符"},  // control test comes before the others
      {Guard::Validate, "/a/..b/c.", "ok"},
      {Guard::Validate, "/a/\xff", "ok"},
      {Guard::Protected, "/Libraryx", "no"},
      {Guard::Protected, "/Library", "yes"},
      {Guard::Protected, "/private/var/folders", "yes"},
      {Guard::Protected, "/usr//bin/", "yes"},
      {Guard::Protected, "/Users/Shared", "no"},
      {Guard::Protected, "/Applications/Foo.app", "no"},
      {Guard::ProtectedHere, "@/Library/Caches", "yes"},
      {Guard::ProtectedHere, "@/Applications", "no"},
      {Guard::UserData, "~/Library/Caches/x", "yes"},
      {Guard::UserData, "~/.config/x", "yes"},
      {Guard::UserData, "~/.local", "yes"},
      {Guard::UserData, "~/.vscode", "no"},
      {Guard::UserData, "~/LibraryX", "no"},
      {Guard::UserData, "~/Applications/Foo.app", "no"},
      {Guard::AppBundle, "~/Applications/Foo.app", "yes"},
      {Guard::AppBundle, "~/Applications/Case.APP", "yes"},
      {Guard::AppBundle, "~/Applications/link.app", "yes"},
      {Guard::AppBundle, "~/Applications/file.app", "no"},
      {Guard::AppBundle, "~/Applications/Missing.app", "no"},
      {Guard::AppBundle, "@/Applications/NotApp", "no"},
      {Guard::AllowedBundle, "@/Applications/Foo.app", "yes"},
      {Guard::AllowedBundle, "~/Applications/Foo.app", "yes"},
      {Guard::AllowedBundle, "~/Applications/link.app", "yes"},
      {Guard::AllowedBundle, "@/System/Applications/Safari.app", "no"},
      {Guard::AllowedBundle, "@/Applications/Sys.app", "no"},
      {Guard::AllowedBundle, "@/Applications/Escape.app", "no"},
      {Guard::AllowedBundle, "~/Downloads/X.app", "no"},
      {Guard::Excluded, "~/Library/Caches/Foo", "yes"},
      {Guard::Excluded, "~/Library/Caches/Foo/", "yes"},
      {Guard::Excluded, "~/Library/Caches/Foo/x", "yes"},
      {Guard::Excluded, "~/Library/Caches/FooBar", "no"},
      {Guard::Excluded, "~/Documents/Keep/a", "yes"},
      {Guard::Excluded, "~/Library/Application Support/ViaLink/x", "yes"},
      {Guard::Excluded, "~/Other", "no"},
  };
  // EXPECT goes on after a failed row, so the message carries the guard's number and the input to
  // tell the rows apart.
  for (const auto& c : cases)
    EXPECT_EQ(run(c.guard, c.input), c.expected)
        << static_cast<int>(c.guard) << " '" << c.input << "'";
}

TEST(DedupePaths, KeepsTheFirstOfEachPathText) {
  // The bytes \xff and \xfe differ, yet only the first path is kept: neither is valid UTF-8, and
  // as text the two count as the same.
  EXPECT_EQ(dedupe_paths({"/a", "/b", "/a", "/\xff", "/\xfe", "/c"}),
            (std::vector<std::string>{"/a", "/b", "/\xff", "/c"}));
}

}  // namespace
}  // namespace pt
