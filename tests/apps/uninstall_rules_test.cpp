/*
 * Checks the embedded uninstall rules against a hand-written copy and then exercises the code that
 * loads, selects, expands and matches them. Two constant tables hold the expected data: one
 * describes the rule sets in index order, the other lists their path rules flattened into one
 * sequence, so adding, removing or reordering an embedded rule means editing the tables too. The
 * later tests follow the path a rule takes: index and set texts are parsed, a rule is tried
 * against an application, its templates become paths, and existing paths become matches. Those
 * tests use small inputs of their own or the embedded sets, plus a temporary directory tree where
 * the disk matters.
 */
#include "apps/uninstall_rules.hpp"

#include <gtest/gtest.h>

#include <map>

#include "lib/rule_index.hpp"
#include "support/bundle_fixture.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

// One expected path rule, tagged with the id of the set that owns it. The set id lets the
// flattened table detect a path that has moved from one set to another even when its own fields
// are unchanged.
struct Row {
  const char* set;
  const char* path;
  const char* kind;
  const char* risk;
  const char* confidence;
  // Three neighbouring flags of the same type: swapping two of them in a row still compiles and
  // shows up just as a failed comparison. They are passed on in this order when the expected
  // AppUninstallPathRule is built.
  bool selected, confirm, shared;
  const char* reason;
};

// The embedded rules as they must read, path rule by path rule, in index order.
const Row kRows[] = {
    {"electron", "${home}/Library/Application Support/${appName}", "support-data", "careful",
     "medium", true, true, false,
     "Electron 应用常把用户状态和配置写入 Application Support 下的应用名目录。"},
    {"electron", "${home}/Library/Caches/${appName}", "cache", "safe", "medium", true, false, false,
     "Electron 缓存通常可以重新生成。"},
    {"electron", "${home}/Library/Saved Application State/${bundleId}.savedState", "support-data",
     "careful", "high", true, true, false, "macOS 保存的窗口和会话状态。"},
    {"adobe", "${home}/Library/Application Support/Adobe/${appName}", "support-data", "careful",
     "medium", false, true, true, "Adobe 目录经常被 Creative Cloud 和多个 Adobe App 共享。"},
    {"adobe", "${home}/Library/Caches/Adobe/${appName}", "cache", "careful", "medium", false, true,
     true, "Adobe 缓存可能与同厂商组件共享，默认不自动选择。"},
    {"adobe", "${home}/Library/Preferences/${bundleId}.plist", "support-data", "careful", "high",
     true, true, false, "与当前 bundle id 直接匹配的偏好设置文件。"},
    {"adobe", "/Library/Application Support/Adobe/${appName}", "shared-data", "risky", "medium",
     false, true, true, "系统级 Adobe 支持目录可能被多个应用共享，只做审查提示。"},
    {"jetbrains", "${home}/Library/Application Support/JetBrains/${appNameNoSpaces}",
     "support-data", "careful", "medium", false, true, true,
     "JetBrains 设置和插件可能跨版本复用，默认不自动选择。"},
    {"jetbrains", "${home}/Library/Caches/JetBrains/${appNameNoSpaces}", "cache", "careful",
     "medium", true, true, false, "JetBrains 产品缓存，移除后通常可重新生成。"},
    {"jetbrains", "${home}/Library/Logs/JetBrains/${appNameNoSpaces}", "log", "safe", "medium",
     true, false, false, "JetBrains 运行日志。"},
    {"jetbrains", "${home}/Library/Preferences/${bundleId}.plist", "support-data", "careful",
     "high", true, true, false, "与当前 bundle id 直接匹配的偏好设置文件。"},
    {"microsoft", "${home}/Library/Containers/${bundleId}", "support-data", "careful", "high", true,
     true, false, "与当前 bundle id 直接匹配的沙盒容器。"},
    {"microsoft", "${home}/Library/Preferences/${bundleId}.plist", "support-data", "careful",
     "high", true, true, false, "与当前 bundle id 直接匹配的偏好设置文件。"},
    {"microsoft", "/Library/LaunchDaemons/${bundleId}.plist", "system-helper", "risky", "medium",
     false, true, true, "系统级 LaunchDaemon 需要管理员权限和额外校验，只做审查提示。"},
    {"google", "${home}/Library/Application Support/Google/${appName}", "support-data", "careful",
     "medium", false, true, true,
     "Google 支持目录可能包含账号、浏览器或同步数据，默认不自动选择。"},
    {"google", "${home}/Library/Caches/Google/${appName}", "cache", "careful", "medium", true, true,
     false, "Google 应用缓存，移除后通常可重新生成。"},
    {"google", "${home}/Library/Preferences/${bundleId}.plist", "support-data", "careful", "high",
     true, true, false, "与当前 bundle id 直接匹配的偏好设置文件。"},
    {"google", "/Library/Google", "system-helper", "risky", "low", false, true, true,
     "系统级 Google 组件可能被多个产品共享，只做审查提示。"},
    {"slack", "${home}/Library/Application Support/Slack", "support-data", "careful", "high", true,
     true, false, "Slack 桌面端用户数据目录。"},
    {"slack", "${home}/Library/Caches/com.tinyspeck.slackmacgap", "cache", "safe", "high", true,
     false, false, "Slack 缓存通常可重新生成。"},
    {"slack", "${home}/Library/Logs/Slack", "log", "safe", "high", true, false, false,
     "Slack 运行日志。"},
    {"slack", "${home}/Library/Preferences/com.tinyspeck.slackmacgap.plist", "support-data",
     "careful", "high", true, true, false, "Slack 偏好设置文件。"},
    {"docker", "${home}/Library/Containers/com.docker.docker", "support-data", "careful", "high",
     false, true, false, "Docker Desktop 容器数据可能包含镜像、卷和开发状态，默认不自动选择。"},
    {"docker", "${home}/Library/Group Containers/group.com.docker", "shared-data", "risky", "high",
     false, true, true, "Docker Group Container 可能包含共享运行状态和开发数据。"},
    {"docker", "${home}/Library/Application Support/Docker Desktop", "support-data", "careful",
     "high", false, true, false, "Docker Desktop 应用支持数据。"},
    {"docker", "${home}/Library/Caches/com.docker.docker", "cache", "careful", "high", true, true,
     false, "Docker Desktop 缓存。"},
    {"docker", "/Library/PrivilegedHelperTools/com.docker.vmnetd", "system-helper", "risky", "high",
     false, true, true, "Docker 特权 helper 需要管理员权限和专门卸载流程，只做审查提示。"},
    {"docker", "/Library/LaunchDaemons/com.docker.vmnetd.plist", "system-helper", "risky", "high",
     false, true, true, "Docker 系统级 LaunchDaemon 需要专门卸载流程，只做审查提示。"},
};

// The expected set together with its single rule. One rule per set is assumed here and asserted in
// the first test, so a set with a second rule would need a different shape of table.
struct SetHead {
  const char* id;
  const char* title;
  const char* rule_id;
  const char* rule_title;
  std::vector<std::string> bundle_ids;
  std::vector<std::string> app_names;
};

// The order must follow the index, because entries are compared by position. The matching test
// also relies on that order when it picks Slack as element 5 and Docker as the last element. Empty
// bundle id and name lists, as for electron, are meaningful: such a rule applies to an application
// whatever it is called.
const SetHead kSets[] = {
    {"electron",
     "Electron App Residuals",
     "electron-common-user-data",
     "Electron common user data",
     {},
     {}},
    {"adobe",
     "Adobe App Residuals",
     "adobe-shared-components",
     "Adobe shared support data",
     {"com.adobe.*"},
     {"Adobe"}},
    {"jetbrains",
     "JetBrains App Residuals",
     "jetbrains-product-data",
     "JetBrains product data",
     {"com.jetbrains.*"},
     {"IntelliJ IDEA", "PyCharm", "WebStorm", "PhpStorm", "GoLand", "CLion", "DataGrip", "Rider",
      "RubyMine"}},
    {"microsoft",
     "Microsoft App Residuals",
     "microsoft-app-data",
     "Microsoft app data",
     {"com.microsoft.*"},
     {"Microsoft"}},
    {"google",
     "Google App Residuals",
     "google-app-data",
     "Google app data",
     {"com.google.*"},
     {"Google", "Chrome"}},
    {"slack",
     "Slack App Residuals",
     "slack-desktop-data",
     "Slack desktop data",
     {"com.tinyspeck.slackmacgap"},
     {"Slack"}},
    {"docker",
     "Docker Desktop Residuals",
     "docker-desktop-data",
     "Docker Desktop data",
     {"com.docker.docker"},
     {"Docker", "Docker Desktop"}},
};

// Walks the parsed index, the loaded sets and both tables in step. The size checks are fatal
// assertions since the loop indexes all three by the same position, and a shorter one would be
// read past its end.
TEST(UninstallRules, TheEmbeddedIndexAndSetsReadAsWritten) {
  auto index = parse_rule_index(embedded_uninstall_index_text());
  ASSERT_TRUE(index) << index.error();
  EXPECT_EQ(index->version, "2026.05.06");
  auto sets = load_uninstall_rule_sets();
  ASSERT_EQ(sets.size(), std::size(kSets));
  ASSERT_EQ(index->rulesets.size(), std::size(kSets));
  // Runs on across the sets and is not reset per set, because the path table is one flat sequence.
  // After electron's three paths, for example, adobe starts at row 3.
  std::size_t row = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const auto& head = kSets[i];
    // The file name in the index is expected to be the set id plus ".json", and all embedded sets
    // are expected to be enabled.
    EXPECT_EQ(index->rulesets[i], (RuleSetRef{head.id, std::string(head.id) + ".json", true}));
    const auto& set = sets[i];
    EXPECT_EQ(set.id, head.id);
    EXPECT_EQ(set.title, head.title);
    EXPECT_EQ(set.version, "2026.05.06");
    ASSERT_EQ(set.rules.size(), 1u);
    const auto& rule = set.rules[0];
    EXPECT_EQ(rule.id, head.rule_id);
    EXPECT_EQ(rule.title, head.rule_title);
    EXPECT_EQ(rule.bundle_ids, head.bundle_ids);
    EXPECT_EQ(rule.app_names, head.app_names);
    for (const auto& p : rule.paths) {
      // Stops before reading beyond the table if the embedded rules hold more paths than expected.
      // The opposite case, too few paths, is caught by the final count after the loop.
      ASSERT_LT(row, std::size(kRows));
      const Row& r = kRows[row++];
      SCOPED_TRACE(r.path);
      EXPECT_EQ(r.set, set.id);
      EXPECT_EQ(p, (AppUninstallPathRule{r.path, r.kind, r.risk, r.confidence, r.selected,
                                         r.confirm, r.shared, r.reason}));
    }
  }
  // Without this, paths missing from the end of the embedded data would go unnoticed, since the
  // loop visits just the paths that were loaded. The sum is 3 + 4 + 4 + 3 + 4 + 4 + 6 = 28.
  EXPECT_EQ(row, 28u);
}

// Eight index entries go in and one set comes out. The rest are dropped for an unknown key in a
// path, a repeated key, text after the closing brace, a missing version, an id that differs from
// the index entry, being disabled, and having no text at all.
TEST(UninstallRules, TextsThatDoNotLoadStrictlyDropOnlyTheirSet) {
  // A valid set whose rule has an empty path list, which still loads. The same text is reused
  // under mislabelled.json, where the index calls it docker while the text says slack, so the
  // mismatch of ids is the sole reason for dropping it.
  const std::string good =
      R"({"id":"slack","title":"T","version":"1","rules":[{"id":"r","title":"R","bundleIds":[],"appNames":[],"paths":[]}]})";
  std::map<std::string, std::string> texts = {
      {"good.json", good},
      {"extra.json",
       R"({"id":"extra","title":"T","version":"1","rules":[{"id":"r","title":"R","bundleIds":[],"appNames":[],"paths":[{"path":"/x","kind":"k","risk":"safe","confidence":"high","defaultSelected":true,"requiresConfirmation":false,"shared":false,"reason":"r","more":1}]}]})"},
      {"twice.json", R"({"id":"twice","id":"twice","title":"T","version":"1","rules":[]})"},
      {"trailing.json", R"({"id":"trailing","title":"T","version":"1","rules":[]} x)"},
      {"missing.json", R"({"id":"missing","title":"T","rules":[]})"},
      {"mislabelled.json", good},
      {"off.json", R"({"id":"off","title":"T","version":"1","rules":[]})"}};
  // The valid entry comes last on purpose: it can be loaded only if the failures before it do not
  // end the loop over the index.
  std::string index = R"({"version":"v","rulesets":[
    {"id":"extra","file":"extra.json","enabled":true},
    {"id":"twice","file":"twice.json","enabled":true},
    {"id":"trailing","file":"trailing.json","enabled":true},
    {"id":"missing","file":"missing.json","enabled":true},
    {"id":"docker","file":"mislabelled.json","enabled":true},
    {"id":"off","file":"off.json","enabled":false},
    {"id":"nowhere","file":"nowhere.json","enabled":true},
    {"id":"slack","file":"good.json","enabled":true}]})";
  // Hands out views into the strings held by the map, so the map must outlive the calls and stay
  // unmodified during them. An absent name gives nullopt, which is how nowhere.json is reported as
  // having no text.
  auto lookup = [&](const std::string& file) -> std::optional<std::string_view> {
    auto it = texts.find(file);
    if (it == texts.end()) return std::nullopt;
    return std::string_view(it->second);
  };
  auto sets = load_uninstall_rule_sets(index, lookup);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].id, "slack");
  // An index that cannot be parsed yields an empty list and not an exception, even though the
  // lookup could still supply good texts.
  EXPECT_TRUE(load_uninstall_rule_sets("{not json", lookup).empty());
  // Only the uninstall folder's rule sets resolve, never the index or another folder.
  EXPECT_TRUE(embedded_uninstall_rule_text("docker.json"));
  EXPECT_FALSE(embedded_uninstall_rule_text("index.json"));
  EXPECT_FALSE(embedded_uninstall_rule_text("../cleanup/index.json"));
}

// Builds an application from a display name and a bundle id, leaving the last two fields empty.
// The path is built from the name before the name is moved away; braces guarantee that
// left-to-right order, whereas parentheses would not.
AppBundleInfo app(std::string name, std::string id) {
  return AppBundleInfo{"/Applications/" + name + ".app", std::move(name), std::move(id), "", {}};
}

// Either a bundle id pattern or a name is enough for a rule to apply, and a rule with neither list
// filled applies to everything.
TEST(UninstallRules, ApplyByBundlePatternThenByName) {
  auto sets = load_uninstall_rule_sets();
  // Returns a copy of the set's first rule. An unknown id throws, so a mistyped set name in the
  // cases fails the test and cannot pass as "does not apply".
  auto rule_of = [&](const char* id) {
    for (const auto& s : sets)
      if (s.id == id) return s.rules.at(0);
    throw std::runtime_error("no set");
  };
  // Bundle ids are compared without regard to case, and a trailing star may stand for nothing, so
  // "com.microsoft." fits "com.microsoft.*". The dot before the star still counts:
  // "com.microsoftx.word" fails. A pattern without a star must match the whole id, which rules out
  // "com.tinyspeck.slackmacgapx". The names "Word" and "Chat" are chosen so that the name list
  // cannot rescue those cases, while "docker tool" shows that names ignore case too and work with
  // an empty id.
  struct Case {
    const char* set;
    AppBundleInfo app;
    bool applies;
  } cases[] = {
      {"microsoft", app("Word", "COM.Microsoft.Word"), true},
      {"microsoft", app("Word", "com.microsoftx.word"), false},
      {"microsoft", app("Thing", "com.microsoft."), true},
      {"google", app("Chrome Canary", "org.sample.browser"), true},
      {"electron", app("Anything", ""), true},
      {"slack", app("Slack", "org.other"), true},
      {"slack", app("Chat", "com.tinyspeck.slackmacgap"), true},
      {"slack", app("Chat", "com.tinyspeck.slackmacgapx"), false},
      {"docker", app("docker tool", ""), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.app.displayName);
    EXPECT_EQ(uninstall_rule_applies(rule_of(c.set), c.app), c.applies);
  }
}

// Covers the values derived from the application as well as the inputs for which no path may be
// produced.
TEST(UninstallRules, TemplatesExpandInOnePassToSafePaths) {
  // The name is trimmed and its ".app" endings removed repeatedly, so " Foo.app.app " gives Foo,
  // while ".app " leaves nothing and the expansion is refused. The last part of a bundle id is
  // what follows its final dot: "nodots" is used whole, but "ends." gives an empty part and no
  // path. A name of ".." matters just when the template uses it, so the fixed Slack path still
  // expands. Unknown placeholders stay in the text as written.
  struct Case {
    const char* templ;
    AppBundleInfo app;
    // An empty optional means that the template must give no path at all, which differs from
    // giving an empty string.
    std::optional<std::string> expected;
  } cases[] = {
      {"${home}/A/${appNameNoSpaces}/${appNameKebab}/${appNameLower}",
       app("IntelliJ IDEA CE", "com.jetbrains.x"),
       "/h/A/IntelliJIDEACE/IntelliJ-IDEA-CE/intellij idea ce"},
      {"${home}/${bundleLast}/${bundleId}", app("X", "org.sample.foo"), "/h/foo/org.sample.foo"},
      {"${home}/${bundleLast}", app("X", "nodots"), "/h/nodots"},
      {"${home}/${bundleLast}", app("X", "ends."), std::nullopt},
      {"${home}/${appName}", app("..", ""), std::nullopt},
      {"${home}/${appName}", app(".app ", ""), std::nullopt},
      {"${home}/${appName}", app(" Foo.app.app ", ""), "/h/Foo"},
      {"${home}/Library/Application Support/Slack", app("..", ""),
       "/h/Library/Application Support/Slack"},
      {"${home}/${unknown}", app("X", ""), "/h/${unknown}"},
      // Text put in is never scanned again, so an identifier cannot smuggle a name in.
      {"${home}/Library/Containers/${bundleId}", app("x/..", "com.microsoft.${appName}"),
       "/h/Library/Containers/com.microsoft.${appName}"},
      {"${home}/${bundleId}", app("X", "a/../b"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    EXPECT_EQ(expand_uninstall_template(c.templ, c.app, "/h"), c.expected);
  }
}

// Builds real directories for some of the rules and checks which ones are reported, in what order,
// and whether they start out selected.
TEST(UninstallRules, MatchesCarryTheRuleAndOnlyExistingPaths) {
  test::TempHome home;
  home.mkdir("Library/Group Containers/group.com.docker");
  home.mkdir("Library/Caches/com.docker.docker");
  home.mkdir("Library/Application Support/Slack");
  // Takes the place of the file system root for templates that begin with "/Library", so the test
  // does not depend on what is installed on the machine running it.
  std::string sys = home.root() + "/sys";
  test::make_dirs(sys + "/Library/PrivilegedHelperTools/com.docker.vmnetd");
  auto sets = load_uninstall_rule_sets();
  // A reference into the loaded vector, which therefore has to stay alive and unchanged while the
  // matches are made.
  const auto& docker = sets.back();
  auto matches =
      match_uninstall_rules(docker, app("Docker", "com.docker.docker"), home.home(), sys);
  // Of Docker's six path rules, the second, fourth and fifth have a directory here, and the
  // matches keep that rule order. The Slack directory also exists but belongs to another set, so
  // it must not appear.
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].path, home.path("Library/Group Containers/group.com.docker"));
  // The reported id joins set id and rule id with a colon, since a rule id by itself does not name
  // its set.
  EXPECT_EQ(matches[0].rule_id, "docker:docker-desktop-data");
  EXPECT_EQ(matches[0].rule_version, "2026.05.06");
  EXPECT_EQ(
      matches[0].evidence,
      std::vector<std::string>{"匹配卸载规则: Docker Desktop Residuals / Docker Desktop data"});
  EXPECT_EQ(matches[1].path, home.path("Library/Caches/com.docker.docker"));
  // The cache rule is selected by default in the embedded data, and here the bundle id matches as
  // well, so the flag is carried over unchanged.
  EXPECT_TRUE(matches[1].default_selected);
  EXPECT_EQ(matches[2].path, sys + "/Library/PrivilegedHelperTools/com.docker.vmnetd");

  // Matched by name alone, a fixed path naming no part of the application is a guess.
  auto guessed =
      match_uninstall_rules(docker, app("Docker Compose UI", "org.other.ui"), home.home(), sys);
  ASSERT_EQ(guessed.size(), 3u);
  // The same cache directory as before, but now the application qualifies through its name and has
  // the id org.other.ui. The path com.docker.docker contains neither that name nor that id, so the
  // rule's default selection is withdrawn while the path is still listed.
  EXPECT_FALSE(guessed[1].default_selected);
  const auto& slack = sets[5];
  auto helper = match_uninstall_rules(slack, app("Slack Helper Tool", ""), home.home(), sys);
  ASSERT_EQ(helper.size(), 1u);
  // "Slack Helper Tool" fits the Slack rule by name, yet the folder is called just Slack. Sharing
  // one word with the path is not enough to keep it selected.
  EXPECT_FALSE(helper[0].default_selected);
  auto real =
      match_uninstall_rules(slack, app("Slack", "com.tinyspeck.slackmacgap"), home.home(), sys);
  ASSERT_EQ(real.size(), 1u);
  // With the bundle id matching the rule, the same folder keeps its default selection, which shows
  // that the earlier result came from how the application matched and not from the path.
  EXPECT_TRUE(real[0].default_selected);
}

}  // namespace
}  // namespace pt
