/*
 * Checks the helpers a scan shares, from reading its options to deciding which paths to leave out,
 * by calling them directly without running a scan. Several tests walk a table of inputs and stream
 * the input into the failure message. Where a ~/ form is stored or expanded, the test first
 * creates a TempHome, because the results are compared against that folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "scanner/app_name_keys.hpp"
#include "scanner/days_since.hpp"
#include "scanner/developer_folder_names.hpp"
#include "scanner/file_kind_label.hpp"
#include "scanner/scan_exclusions.hpp"
#include "scanner/scan_name_tests.hpp"
#include "scanner/scan_options.hpp"
#include "scanner/scan_progress.hpp"
#include "scanner/skipped_paths.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(ScanOptionsReader, ObjectArrayAndRefusals) {
  // The array form is positional: roots first, include_hidden third, excluded_apps sixth. Six
  // nulls therefore equal default options.
  auto six_nulls = read_scan_options(Json::parse("[null,null,null,null,null,null]"));
  ASSERT_TRUE(six_nulls.has_value());
  EXPECT_EQ(*six_nulls, ScanOptions{});

  auto full = read_scan_options(Json::parse(R"([["~/a"],["mail"],true,false,["~/x"],["Slack"]])"));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->roots, std::vector<std::string>{"~/a"});
  EXPECT_EQ(full->include_hidden, true);
  EXPECT_EQ(full->excluded_apps, std::vector<std::string>{"Slack"});

  // null and a missing key both leave an option unset, while [] gives a list that is set but
  // empty. The unknown key is skipped.
  auto object = read_scan_options(
      Json::parse(R"({"roots":null,"aggressive":true,"other":5,"excludedPaths":[]})"));
  ASSERT_TRUE(object.has_value());
  EXPECT_FALSE(object->roots.has_value());
  EXPECT_EQ(object->aggressive, true);
  EXPECT_EQ(object->excluded_paths, std::vector<std::string>{});
  EXPECT_FALSE(object->excluded_apps.has_value());

  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"[null,null]", "invalid length 2, expected struct ScanOptions with 6 elements"},
      {R"({"includeHidden":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"roots":"~/a"})", "invalid type: string \"~/a\", expected a sequence"},
      {R"("x")", "invalid type: string \"x\", expected struct ScanOptions"},
      {"[null,null,null,null,null,null,null]",
       "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    auto r = read_scan_options(Json::parse(c.json));
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(ScanProgress, PayloadIsExact) {
  auto sink = std::make_shared<test::RecordingEvents>();
  ScanProgressContext ctx{sink, "id-1"};
  // 0.02f widened to a double is 0.0199999995..., so the expected 0.02 holds only when the float
  // is written with its own shortest digits; 0.1f below tests the same.
  report_category_progress(ctx, "filesystem", 0, 0, std::nullopt, 0.02f);
  report_category_progress(ctx, "done", 3, 9, std::nullopt, 1.0f);
  // JSON has no NaN, so the progress becomes null. The counts 1 and 2 differ, which shows that
  // files come before bytes in the arguments.
  report_category_progress(ctx, "mail", 1, 2, "~/a", std::nanf(""));
  report_category_progress(ctx, "filesystem", 0, 0, std::nullopt, 0.1f);
  auto events = sink->events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].name, "scan-progress");
  EXPECT_EQ(
      events[0].payload_json,
      R"({"scanId":"id-1","phase":"filesystem","progress":0.02,"filesScanned":0,"bytesFound":0,"currentPath":null})");
  EXPECT_NE(events[1].payload_json.find(R"("progress":1.0,)"), std::string::npos);
  EXPECT_EQ(
      events[2].payload_json,
      R"({"scanId":"id-1","phase":"mail","progress":null,"filesScanned":1,"bytesFound":2,"currentPath":"~/a"})");
  EXPECT_NE(events[3].payload_json.find(R"("progress":0.1,)"), std::string::npos);

  // No sink: nothing happens, nothing fails.
  report_category_progress(ScanProgressContext{nullptr, "x"}, "done", 0, 0, std::nullopt, 1.0f);
}

TEST(ScanSharedTests, DaysSince) {
  // One fixed now makes the borders exact: 86399 s is still day 0, 86400 s is day 1, and 31 days
  // plus 5 s rounds down to 31. A time in the future gives 0 instead of wrapping.
  auto now = std::chrono::system_clock::now();
  using std::chrono::seconds;
  EXPECT_EQ(days_since(now + seconds(100), now), 0u);
  EXPECT_EQ(days_since(now - seconds(86399), now), 0u);
  EXPECT_EQ(days_since(now - seconds(86400), now), 1u);
  EXPECT_EQ(days_since(now - seconds(31 * 86400 + 5), now), 31u);
  EXPECT_EQ(days_since_modified(WalkFacts{.error = 2}), 0u);
}

TEST(ScanSharedTests, NameAndPathTests) {
  EXPECT_FALSE(is_hidden_name("/"));
  EXPECT_TRUE(is_hidden_name("/x/.DS_Store"));
  EXPECT_TRUE(is_hidden_name("/x/.cache/"));
  EXPECT_FALSE(is_hidden_name("/x/a.b"));
  // The byte 0xff cannot occur in UTF-8. A name holding it does not count as hidden, not even the
  // next one, which starts with a dot.
  EXPECT_FALSE(is_hidden_name("/x/\xff.a"));
  EXPECT_FALSE(is_hidden_name("/x/.\xff"));

  EXPECT_TRUE(is_dev_dir_name("node_modules"));
  EXPECT_FALSE(is_dev_dir_name("NODE_MODULES"));
  for (const char* n : test::kDeveloperFolderNames) EXPECT_TRUE(is_dev_dir_name(n)) << n;
  EXPECT_FALSE(is_dev_dir_name("tox"));

  // /private/var/folders itself is false, and what lies below it is true. Names match as whole
  // components, so CachesOld is not Caches, and .XCFramework and .NEXT match despite their
  // capitals, unlike the names given to is_dev_dir_name above.
  struct Case {
    const char* path;
    bool temp;
  } cases[] = {
      {"/private/var/folders", false},
      {"/private/var/folders/x", true},
      {"/h/p/node_modules/a.bin", true},
      {"/h/Library/Caches/big.bin", true},
      {"/h/Library/Application Support/x/big.bin", true},
      {"/h/A.app/Contents/Frameworks/F.framework/big", true},
      {"/h/x/Kit.XCFramework/big", true},
      {"/h/site/.NEXT/big", true},
      {"/h/Library/CachesOld/big.bin", false},
      {"/h/Downloads/big.iso", false},
      {"/h/frameworks/big.iso", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_system_temp_path(c.path), c.temp) << c.path;
  SystemRoots moved("/sys-root");
  EXPECT_TRUE(is_system_temp_path("/sys-root/private/var/folders/x", moved));
  EXPECT_FALSE(is_system_temp_path("/sys-root/private/var/folders", moved));
}

// Only the last extension counts, in either case: a.tar.gz is looked up as gz and gets no label. A
// leading dot starts a name, not an extension, so .png has none, and a trailing slash is ignored.
TEST(ScanSharedTests, FileKindLabel) {
  struct Case {
    const char* path;
    const char* label;  // nullptr: none
  } cases[] = {
      {"/a/Movie.MP4", "视频"}, {"/a/a.tar.gz", nullptr}, {"/a/README", nullptr},
      {"/a/x.pkg", "安装包"},   {"/a/x.xip", "安装包"},   {"/a/x.7z", "压缩包"},
      {"/a/x.Zip", "压缩包"},   {"/a/x.rar", "压缩包"},   {"/a/x.jpeg", "图片"},
      {"/a/x.HEIC", "图片"},    {"/a/x.dmg", "磁盘镜像"}, {"/a/.png", nullptr},
      {"/a/x.", nullptr},       {"/a/x.mkv/", "视频"},
  };
  for (const auto& c : cases) {
    auto label = file_kind_label(c.path);
    if (c.label) {
      EXPECT_EQ(label, std::optional<std::string>(c.label)) << c.path;
    } else {
      EXPECT_FALSE(label.has_value()) << c.path;
    }
  }
}

TEST(ScanSharedTests, RecordSkippedPath) {
  test::TempHome home;
  ScanPermissionDiagnostics d;
  record_skipped_path(d, home.path("Documents/locked"));
  record_skipped_path(d, home.path("Documents/locked"));
  EXPECT_EQ(d.permission_denied_count, 2u);
  EXPECT_EQ(d.skipped_paths, std::vector<std::string>{"~/Documents/locked"});
  // Eight more calls bring the count to 10, but the list stops at 8: the first entry plus d0 to
  // d6, with d7 counted and not kept.
  for (int i = 0; i < 8; ++i) record_skipped_path(d, home.path("d" + std::to_string(i)));
  EXPECT_EQ(d.permission_denied_count, 10u);
  ASSERT_EQ(d.skipped_paths.size(), 8u);
  EXPECT_EQ(d.skipped_paths.back(), "~/d6");
  // At its largest value the count stays put; adding one would wrap an unsigned integer to 0.
  d.permission_denied_count = std::numeric_limits<std::uint64_t>::max();
  record_skipped_path(d, "/x");
  EXPECT_EQ(d.permission_denied_count, std::numeric_limits<std::uint64_t>::max());
}

TEST(ScanExclusionsTest, AppNamesAndPaths) {
  std::vector<std::string> slack{"slack"};
  // An excluded name matches as a part of the app's name or bundle id, whatever the case of those,
  // so "sl" and "code" are enough.
  EXPECT_TRUE(is_app_excluded(slack, "Slack.app"));
  EXPECT_TRUE(is_app_excluded({"sl"}, "Slack.app"));
  EXPECT_TRUE(is_app_excluded({"code"}, "Other", "com.microsoft.VSCode"));
  EXPECT_FALSE(is_app_excluded({}, "Slack"));
  EXPECT_FALSE(is_app_excluded({"slack"}, "Discord", ""));
  EXPECT_TRUE(is_app_excluded({"tool"}, "  Tool.app.app  "));

  EXPECT_EQ(app_name_key("Visual Studio Code.app"), "visualstudiocode");
  EXPECT_EQ(app_name_key("Google Chrome"), "googlechrome");
  std::vector<std::string> keys;
  // Blank text yields no key, and the third name reduces to the same key as the first, so one
  // entry remains.
  push_app_name_key(keys, "Visual Studio Code.app");
  push_app_name_key(keys, "   ");
  push_app_name_key(keys, "visual studio code");
  EXPECT_EQ(keys, std::vector<std::string>{"visualstudiocode"});

  test::TempHome home;
  ScanOptions o;
  // Entries are trimmed, blank ones dropped, and ~ expanded to the home folder. Lower-casing the
  // app names reaches beyond ASCII: É becomes é.
  o.excluded_paths = std::vector<std::string>{" ~/Downloads ", "   ", "/abs"};
  o.excluded_apps = std::vector<std::string>{" Slack ", "", "ÉCLAIR"};
  ScanExclusions e = make_scan_exclusions(o);
  EXPECT_EQ(e.excluded_paths, (std::vector<std::string>{home.path("Downloads"), "/abs"}));
  EXPECT_EQ(e.excluded_app_names, (std::vector<std::string>{"slack", "éclair"}));
  // Matching respects folder borders: a child and the folder with a trailing slash are excluded,
  // but DownloadsOld, which merely shares the prefix, is not.
  EXPECT_TRUE(is_path_excluded(e.excluded_paths, home.path("Downloads/x.iso")));
  EXPECT_TRUE(is_path_excluded(e.excluded_paths, home.path("Downloads/")));
  EXPECT_FALSE(is_path_excluded(e.excluded_paths, home.path("DownloadsOld/x")));
}

}  // namespace
}  // namespace pt
