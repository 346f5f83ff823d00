/*
 * Checks collect_installed_apps against bundles built on disk in a temporary home and a separate
 * system root. The first test writes bundles, links and decoys, keeps the expected record of each
 * bundle under its path, and reads the folders itself to learn in which order the records have to
 * come. The other tests cover one folder reached by both routes and folders that do not exist.
 */
#include "apps/installed_apps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "lib/app_context.hpp"
#include "platform/libplist_reader.hpp"
#include "support/bundle_fixture.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using test::make_bundle;
using test::PlistForm;

// Entry paths of a folder in the file system's listing order.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> out;
  // directory_iterator promises no particular order, so the order is taken from the disk and not
  // assumed to be sorted.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().string());
  return out;
}

TEST(InstalledApps, BothFoldersInListingOrderWithTheirRecords) {
  test::TempHome home;
  SystemRoots roots(home.root() + "/sys");
  LibplistReader plist;
  std::string system_apps = roots.resolve("/Applications");
  std::string user_apps = home.path("Applications");

  std::map<std::string, AppBundleInfo> expected;
  // The display name carries outer blanks, a bar and an .app suffix, and has to come out as
  // "My-App". The icon is named without its extension; AppIcon.icns must be picked, not other.png.
  auto binary = make_bundle(system_apps, "Binary.app",
                            "<dict><key>CFBundleDisplayName</key><string> My|App.app \n</string>"
                            "<key>CFBundleIdentifier</key><string>com.x.my</string>"
                            "<key>CFBundleShortVersionString</key><string>2.1</string>"
                            "<key>CFBundleIconFile</key><string>AppIcon</string></dict>",
                            PlistForm::Binary, {"AppIcon.icns", "other.png"});
  expected[binary] = {binary, "My-App", "com.x.my", "2.1",
                      binary + "/Contents/Resources/AppIcon.icns"};
  // Without an Info.plist the name comes from the folder, identifier and version stay empty, and
  // the one image serves as icon even with its extension in capitals.
  auto bare = make_bundle(system_apps, "Bare Tool.app", std::nullopt, PlistForm::Xml, {"zz.PNG"});
  expected[bare] = {bare, "Bare Tool", "", "", bare + "/Contents/Resources/zz.PNG"};
  // The suffix in capitals still marks a bundle and is still cut from the name.
  auto upper = make_bundle(system_apps, "LOUD.APP", "<dict></dict>");
  expected[upper] = {upper, "LOUD", "", "", std::nullopt};
  // A link to a bundle elsewhere is listed under the link's own path.
  make_bundle(home.root() + "/elsewhere", "Real.app",
              "<dict><key>CFBundleName</key><string>Real</string></dict>");
  std::string link = system_apps + "/Link.app";
  test::make_link(link, home.root() + "/elsewhere/Real.app");
  expected[link] = {link, "Real", "", "", std::nullopt};
  // Not bundles, or not directly in the folder.
  test::write_file(system_apps + "/file.app");
  test::make_link(system_apps + "/Dangling.app", home.root() + "/missing.app");
  test::make_dirs(system_apps + "/Folder");
  make_bundle(system_apps + "/Utilities", "Nested.app", std::nullopt);
  // The same application in the user's folder is another bundle and kept.
  auto again = make_bundle(user_apps, "Binary.app",
                           "<dict><key>CFBundleDisplayName</key><integer>5</integer>"
                           "<key>CFBundleName</key><string>Other</string></dict>");
  // The display name is an integer. The expected name is the folder's, "Binary", and not "Other"
  // from CFBundleName.
  expected[again] = {again, "Binary", "", "", std::nullopt};

  std::vector<std::string> order;
  // System folder first, then the user's. Decoys such as file.app have no expected record and are
  // left out, so the size check fails if the collector returns one.
  for (const auto& folder : {system_apps, user_apps})
    for (const auto& path : listing(folder))
      if (expected.count(path)) order.push_back(path);

  auto apps = collect_installed_apps(roots, plist);
  ASSERT_EQ(apps.size(), order.size());
  for (std::size_t i = 0; i < apps.size(); ++i) EXPECT_EQ(apps[i], expected[order[i]]) << order[i];

  // The context's roots and reader give the same list.
  AppContext ctx;
  ctx.roots = roots;
  EXPECT_EQ(collect_installed_apps(ctx), apps);
}

TEST(InstalledApps, ThePathSeenTwiceIsListedOnce) {
  test::TempHome home;
  // The home folder doubles as the system root, so both folders are the same path.
  SystemRoots roots(home.home());
  LibplistReader plist;
  make_bundle(home.path("Applications"), "One.app", std::nullopt);
  make_bundle(home.path("Applications"), "Two.app", std::nullopt);
  auto apps = collect_installed_apps(roots, plist);
  ASSERT_EQ(apps.size(), 2u);
  // Two entries could also be one bundle listed twice, so the paths are compared as well.
  EXPECT_NE(apps[0].path, apps[1].path);
}

TEST(InstalledApps, MissingFoldersGiveNothing) {
  test::TempHome home;
  LibplistReader plist;
  // A system root that was never created yields an empty list, not an error.
  EXPECT_TRUE(collect_installed_apps(SystemRoots(home.root() + "/sys"), plist).empty());
}

}  // namespace
}  // namespace pt
