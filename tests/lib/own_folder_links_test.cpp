// The folders the program makes for itself and writes into, each replaced by a link to
// an outside folder: the write fails with a logged error and nothing is made or changed
// outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "apps/installed_app_list.hpp"
#include "apps/uninstall_fixture.hpp"
#include "lib/prefs.hpp"
#include "lib/problem_report.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/bundle_fixture.hpp"
#include "support/recording_launcher.hpp"
#include "support/todays_log.hpp"
#include "support/victim_ledger.hpp"
#include "util/own_folder.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

using test::kAppData;

std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An application whose .icns holds a 128-pixel PNG entry: it is converted once into the
// icon cache. Whether the icon came through.
bool list_app_with_icns(test::UninstallFixture& f) {
  std::string png = std::string("\x89PNG\r\n\x1a\n") + be32(13) + "IHDR" + be32(128) + be32(128) +
                    std::string("\x08\x06\0\0\0", 5);
  std::string icns = "icns" + be32(16 + png.size()) + "ic07" + be32(8 + png.size()) + png;
  auto app =
      test::make_bundle(f.system_apps(), "Icns.app",
                        "<dict><key>CFBundleIdentifier</key><string>com.foo.bar</string></dict>");
  test::write_file(app + "/Contents/Resources/AppIcon.icns", icns);
  auto rows = list_installed_apps(f.env, default_prefs());
  return rows.size() == 1 && rows[0].icon_data_url.has_value();
}

TEST(OwnFolders, ALinkInPlaceOfOneIsRefusedLoggedAndNothingIsWrittenOutside) {
  struct Case {
    std::string folder;                                  // below the home, replaced by a link
    std::function<bool(test::UninstallFixture&)> write;  // true when the write worked
    const char* logged;
  } cases[] = {
      {kAppData + "support",
       [](test::UninstallFixture&) {
         test::RecordingLauncher launcher;
         return prepare_problem_report(launcher,
                                       format_local(std::chrono::system_clock::now(), "%Y-%m-%d"))
             .has_value();
       },
       "Problem report folder could not be opened"},
      {kAppData + "scan-results",
       [](test::UninstallFixture&) {
         ScanResult result;
         result.scan_id = "scan-1";
         write_finished_scan_files(result);
         return load_stored_scan_result("scan-1").has_value();
       },
       "Scan result file could not be written"},
      {"Library/Caches/pellacor-tarnel/app-icons", list_app_with_icns,
       "Icon cache folder could not be opened"},
      {"Library/Caches/pellacor-tarnel", list_app_with_icns,
       "Icon cache folder could not be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    {
      test::UninstallFixture plain;
      EXPECT_TRUE(c.write(plain)) << "the write fails even without the link";
    }
    test::UninstallFixture f;
    std::string outside = f.home.root() + "/outside";
    test::write_file(outside + "/keep.txt", "the user's own file\n");
    std::string link = f.home.path(c.folder);
    test::make_dirs(std::filesystem::path(link).parent_path());
    test::make_link(link, outside);
    test::VictimLedger ledger(outside);

    EXPECT_FALSE(c.write(f));
    EXPECT_EQ(ledger.compare(f.home.root()), test::VictimCounts{})
        << to_string(ledger.compare(f.home.root()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    auto lines = test::todays_log_lines_with(c.logged);
    EXPECT_EQ(lines.size(), 1u);
    for (const auto& line : lines)
      EXPECT_NE(line.find(kOwnFolderIsLink), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace pt
