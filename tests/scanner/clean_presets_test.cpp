/*
 * Holds the embedded table of clean presets to a second, hand-written copy and to rules that tie
 * its fields together. The copy catches an edit to a row, the rules catch a row that contradicts
 * itself, and the last test feeds small JSON texts to the reader. A deliberate change to the table
 * therefore needs the same change in expected_presets, and in the group map if rows are added,
 * moved or regrouped.
 */
#include "scanner/clean_presets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pt {
namespace {

// The twenty rows as the product defines them, in their fixed order.
std::vector<CleanPreset> expected_presets() {
  // The fields run id, title, description, internal risk, safety, group, paths, default selected,
  // requires confirmation. Rows are compared by position, so a new one must go in at the same
  // place as in the table. Paths are compared as plain text, with any * in them kept literally.
  // Where a long path is split over two lines, no comma stands between the halves: the compiler
  // joins them, and an added comma would turn one path into two.
  return {
      {"browser",
       "浏览器缓存",
       "Chrome、Safari、Firefox、Edge、Brave、Opera 的可重建缓存。",
       "L1",
       "safe",
       "browsers",
       {"Library/Caches/Google/Chrome", "Library/Caches/com.apple.Safari", "Library/Caches/Firefox",
        "Library/Caches/com.microsoft.edgemac", "Library/Caches/com.brave.Browser",
        "Library/Caches/com.operasoftware.Opera"},
       true,
       false},
      {"chrome_application_support",
       "Chrome 应用缓存",
       "Chrome GPU、Shader、Dawn 和组件缓存，可由浏览器重新生成。",
       "L1",
       "safe",
       "browsers",
       {"Library/Application Support/Google/Chrome/Default/GPUCache",
        "Library/Application Support/Google/Chrome/Default/Service Worker/CacheStorage",
        "Library/Application Support/Google/Chrome/component_crx_cache",
        "Library/Application Support/Google/Chrome/ShaderCache",
        "Library/Application Support/Google/Chrome/GrShaderCache",
        "Library/Application Support/Google/Chrome/GraphiteDawnCache",
        "Library/Application Support/Google/GoogleUpdater/crx_cache",
        "Library/Application Support/Google/GoogleUpdater/*.old"},
       true,
       false},
      {"xcode",
       "Xcode 开发缓存",
       "DerivedData、Archives、DeviceSupport、模拟器缓存，重建有一定成本。",
       "L2",
       "careful",
       "developer-tools",
       {"Library/Developer/Xcode/DerivedData", "Library/Developer/Xcode/Archives",
        "Library/Developer/CoreSimulator/Caches", "Library/Developer/Xcode/UserData/IB Support"},
       false,
       true},
      {"package_managers",
       "包管理器缓存",
       "npm、npx、Bun、pnpm、Yarn 下载缓存，可按需重新下载。",
       "L1",
       "safe",
       "developer-tools",
       {".npm/_cacache", ".npm/_npx", ".npm/_logs", ".npm/_prebuilds", ".yarn/berry/cache",
        "Library/Caches/Yarn"},
       true,
       false},
      {"pnpm_store",
       "pnpm store",
       "pnpm 全局内容寻址 store，清理后依赖可重新下载，但会影响多个项目的复用缓存。",
       "L2",
       "careful",
       "developer-tools",
       {"Library/pnpm/store", "Library/Caches/pnpm"},
       false,
       true},
      {"python",
       "Python pip 缓存",
       "pip 下载缓存，可重新生成。",
       "L1",
       "safe",
       "developer-tools",
       {"Library/Caches/pip"},
       true,
       false},
      {"homebrew",
       "Homebrew 缓存",
       "Homebrew 下载和构建缓存，可重新下载。",
       "L1",
       "safe",
       "developer-tools",
       {"Library/Caches/Homebrew"},
       true,
       false},
      {"rust",
       "Rust 缓存",
       "Cargo registry 和 git 下载缓存，可重新下载。",
       "L1",
       "safe",
       "developer-tools",
       {".cargo/registry/cache", ".cargo/git"},
       true,
       false},
      {"swiftpm",
       "SwiftPM 缓存",
       "Swift Package Manager 用户缓存，可重新生成。",
       "L1",
       "safe",
       "developer-tools",
       {"Library/Caches/org.swift.swiftpm"},
       true,
       false},
      {"shell_caches",
       "Shell 缓存",
       "Oh My Zsh 等 shell 工具生成的补全或命令缓存。",
       "L1",
       "safe",
       "developer-tools",
       {".oh-my-zsh/cache"},
       true,
       false},
      {"expo",
       "Expo 缓存",
       "Expo CLI 和 native modules 缓存，可重新生成。",
       "L1",
       "safe",
       "developer-tools",
       {".expo/expo-go", ".expo/native-modules-cache", ".expo/schema-cache",
        ".expo/versions-cache"},
       true,
       false},
      {"developer_logs",
       "开发工具日志",
       "CoreSimulator、VS Code 和 Sentry 本地日志/缓存。",
       "L1",
       "safe",
       "developer-tools",
       {"Library/Logs/CoreSimulator", "Library/Application Support/Code/logs",
        "Library/Application Support/Code/Cache", "Library/Application Support/Code/CachedData",
        "Library/Caches/SentryCrash"},
       true,
       false},
      {"claude",
       "Claude Code 缓存",
       "Claude Code 插件、市场和粘贴缓存，可重新生成。",
       "L1",
       "safe",
       "developer-tools",
       {".claude/plugins/cache", ".claude/plugins/marketplaces", ".claude/paste-cache"},
       true,
       false},
      {"claude_desktop",
       "Claude 桌面缓存",
       "Claude 桌面应用的 Cache、Code Cache、GPU、Dawn 和 sentry 缓存，可重新生成。",
       "L1",
       "safe",
       "developer-tools",
       {"Library/Application Support/Claude/Cache", "Library/Application Support/Claude/Code Cache",
        "Library/Application Support/Claude/GPUCache",
        "Library/Application Support/Claude/DawnGraphiteCache",
        "Library/Application Support/Claude/DawnWebGPUCache",
        "Library/Application Support/Claude/sentry"},
       true,
       false},
      {"codex",
       "Codex 缓存",
       "Codex 日志、Cache、Code Cache、GPU 和 WebGPU 缓存。",
       "L1",
       "safe",
       "applications",
       {"Library/Logs/com.openai.codex", "Library/Application Support/Codex/Cache",
        "Library/Application Support/Codex/Code Cache",
        "Library/Application Support/Codex/GPUCache",
        "Library/Application Support/Codex/DawnGraphiteCache",
        "Library/Application Support/Codex/DawnWebGPUCache"},
       true,
       false},
      {"system_logs",
       "用户日志",
       "用户 Library 下的日志文件。",
       "L1",
       "safe",
       "user-essentials",
       {"Library/Logs"},
       true,
       false},
      {"apple_app_caches",
       "Apple app caches",
       "Zorv 对齐的 Apple 沙盒应用缓存、临时文件和媒体分析缓存。",
       "L1",
       "safe",
       "app-cache",
       {"Library/Containers/com.apple.wallpaper.agent/Data/Library/Caches/"
        "com.apple.wallpaper.caches",
        "Library/Containers/com.apple.mediaanalysisd/Data/Library/Caches",
        "Library/Containers/com.apple.mediaanalysisd/Data/tmp/Pissarro",
        "Library/Containers/com.apple.AppStore/Data/Library/Caches",
        "Library/Containers/com.apple.geod/Data/tmp",
        "Library/Application Support/com.apple.wallpaper/aerials/thumbnails",
        "Library/Containers/com.apple.AvatarUI.AvatarPickerMemojiPicker/Data/Library/Caches/"
        "com.apple.AvatarKit",
        "Library/Containers/com.apple.AppleMediaServicesUI.UtilityExtension/Data/tmp",
        "Library/Caches/com.apple.e5rt.e5bundlecache/*"},
       true,
       false},
      {"ruby",
       "Ruby 缓存",
       "RubyGems spec 和 gem 包缓存，可重新生成或重新下载。",
       "L1",
       "safe",
       "developer-tools",
       {".gem/specs", ".gem/ruby/*/cache/*.gem"},
       true,
       false},
      {"docker",
       "Docker 缓存",
       "Docker Desktop 缓存，可能影响镜像或容器相关数据的重新准备。",
       "L2",
       "careful",
       "developer-tools",
       {"Library/Caches/com.docker.docker"},
       false,
       true},
      {"installer",
       "安装器缓存",
       "App Store、macOS Installer、Xcode Installer、Software Update 缓存。",
       "L1",
       "safe",
       "installer-cache",
       {"Library/Caches/com.apple.appstoreagent", "Library/Caches/com.apple.commerce",
        "Library/Caches/com.apple.appstore", "Library/Caches/com.apple.installer",
        "Library/Caches/com.apple.dt.Xcode.Installer", "Library/Caches/com.apple.SoftwareUpdate"},
       true,
       false},
  };
}

TEST(CleanPresets, EmbeddedTableEqualsTheDefinedRows) {
  const auto& table = clean_presets();
  auto expected = expected_presets();
  // Stops the test on a different size, because the loop below indexes the table by the length of
  // expected and would read past the end of a shorter one.
  ASSERT_EQ(table.size(), 20u);
  // Rows are compared whole, so the id is printed to tell which of the twenty differs.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(table[i], expected[i]) << expected[i].id;
}

// Walks the table itself, not the copy, so these rules also cover a row that was changed wrongly
// in both places.
TEST(CleanPresets, Invariants) {
  std::set<std::string> ids;
  std::map<std::string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < clean_presets().size(); ++i) {
    const auto& p = clean_presets()[i];
    // insert reports false in second when the id is already in the set, which is how a duplicate
    // shows.
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    // This one flag drives the expectations below. A safe row must be L1, selected by default and
    // free of confirmation; a careful row such as docker must be L2, unselected and confirmed
    // first. Mixed rows fail.
    bool safe = p.safety == "safe";
    // Rules out risky and any misspelling. That matters because preset_safety turns unknown text
    // into careful, which would hide a typo.
    EXPECT_TRUE(safe || p.safety == "careful") << p.id;
    EXPECT_EQ(p.internal_risk, safe ? "L1" : "L2") << p.id;
    EXPECT_EQ(p.default_selected, safe) << p.id;
    EXPECT_EQ(p.requires_confirmation, !safe) << p.id;
    // Ties the text in the row to the enum value that code works with.
    EXPECT_EQ(preset_safety(p), safe ? Safety::safe : Safety::careful) << p.id;
    EXPECT_FALSE(p.paths.empty()) << p.id;
    for (const auto& path : p.paths) {
      // Paths are kept relative, like Library/Logs, with neither a leading slash nor a tilde.
      EXPECT_FALSE(path.starts_with("/") || path.starts_with("~")) << path;
      EXPECT_EQ(path.find(';'), std::string::npos) << path;
    }
    // Counts rows from 1, so index 13 is recorded as row 14. The walk follows table order, which
    // leaves the numbers in a group ascending and lets them be compared with the lists below
    // directly.
    groups[p.group].push_back(i + 1);
  }
  // Row 14 (claude_desktop) belongs to developer-tools, as its row says.
  const std::map<std::string, std::vector<std::size_t>> expected_groups = {
      {"browsers", {1, 2}},
      {"developer-tools", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19}},
      {"applications", {15}},
      {"user-essentials", {16}},
      {"app-cache", {17}},
      {"installer-cache", {20}},
  };
  // The maps must match exactly: a row in another group, a new group name or a shifted row all
  // fail here, even when the row itself is well formed.
  EXPECT_EQ(groups, expected_groups);
}

TEST(CleanPresets, ReaderIsStrictAndMapsSafety) {
  CleanPreset p;
  // Naming std::pair in the first entry fixes the element type for the bare braces after it. The
  // last entry shows that matching is case-sensitive and that unknown text falls back to careful,
  // so a misspelt value never makes a preset safe.
  for (auto [text, safety] : {std::pair{"safe", Safety::safe},
                              {"risky", Safety::risky},
                              {"careful", Safety::careful},
                              {"Safe", Safety::careful}}) {
    p.safety = text;
    EXPECT_EQ(preset_safety(p), safety) << text;
  }
  // The object is left without its closing brace so that the cases below can append a further
  // member before closing it.
  const std::string row =
      R"({"id":"a","title":"t","description":"d","internalRisk":"L1","safety":"safe",)"
      R"("group":"g","paths":["x"],"defaultSelected":true,"requiresConfirmation":false)";
  // The unchanged row must parse first; otherwise the two refusals after it could come from a
  // mistake in the row and not from the appended member.
  EXPECT_TRUE(parse_clean_presets("[" + row + "}]"));
  // A key outside the known nine refuses the whole text instead of being ignored.
  EXPECT_FALSE(parse_clean_presets("[" + row + R"(,"extra":1}])"));
  // A repeated key is refused too. Many JSON readers silently keep one of the two values, so this
  // has to be noticed while parsing.
  EXPECT_FALSE(parse_clean_presets("[" + row + R"(,"id":"b"}])"));
  // The top level must be an array; an empty object is not taken for an empty table.
  EXPECT_FALSE(parse_clean_presets("{}"));
}

}  // namespace
}  // namespace pt
