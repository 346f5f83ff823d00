/*
 * Builds small folder trees in a temporary home, runs the search for an app's data on them and
 * compares the returned paths. Most comparisons are on whole lists, so order and duplicates matter
 * as much as presence. The fixture points the home folder and the system root into the same
 * temporary place, and its create helper returns full paths that can serve directly as the
 * expected result. Later tests turn to names that form no path, links that lead to protected
 * folders, and the vendor folder search, which is called on its own with explicit base folders.
 */
#include "apps/app_data_paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/vendor_product_folders.hpp"
#include "support/bundle_fixture.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

class AppDataPaths : public ::testing::Test {
 protected:
  test::TempHome home;
  // Built from home, so it must stay declared after it. System paths such as /Applications then
  // resolve below the temporary root and not on the real machine.
  SystemRoots roots{home.root() + "/sys"};

  // Creates each home-relative path (a file when it ends in one of the file suffixes,
  // else a folder) and answers their full paths.
  std::vector<std::string> create(const std::vector<std::string>& relative) {
    std::vector<std::string> out;
    for (const auto& rel : relative) {
      std::string full = home.path(rel);
      // The suffix alone decides between file and folder, and the walks tell the two apart, so a
      // new entry has to end correctly. The bare "rc" is there for names like ".Atlasrc", but it
      // would also turn a folder whose name ends that way into a file.
      if (rel.ends_with(".plist") || rel.ends_with(".binarycookies") || rel.ends_with("rc") ||
          rel.ends_with(".sfl4")) {
        test::write_file(full);
      } else {
        test::make_dirs(full);
      }
      out.push_back(full);
    }
    return out;
  }

  // The identifier comes first and the display name second. Both are strings, so a swapped pair
  // would still compile.
  std::vector<std::string> find(const std::string& id, const std::string& name) {
    return find_app_data_paths(roots, id, name);
  }
};

TEST_F(AppDataPaths, FindsEveryListedLocationInOrderAndNothingElse) {
  // The list is in the order the search must return: paths from the display name, paths from the
  // identifier, finds from the walks, and last the vendor folders. A new location has to be put at
  // its place in that order, not just added at the end.
  auto expected = create({
      // By the display name "Atlas".
      "Library/Application Support/Atlas",
      "Library/Caches/Atlas",
      "Library/Logs/Atlas",
      "Library/Application Support/CrashReporter/Atlas",
      "Library/Services/Atlas.workflow",
      "Library/QuickLook/Atlas.qlgenerator",
      "Library/Internet Plug-Ins/Atlas.plugin",
      "Library/Audio/Plug-Ins/Components/Atlas.component",
      "Library/Audio/Plug-Ins/VST/Atlas.vst",
      "Library/Audio/Plug-Ins/VST3/Atlas.vst3",
      "Library/PreferencePanes/Atlas.prefPane",
      "Library/Input Methods/Atlas.app",
      "Library/Screen Savers/Atlas.saver",
      "Library/Frameworks/Atlas.framework",
      "Library/Contextual Menu Items/Atlas.plugin",
      "Library/Spotlight/Atlas.mdimporter",
      "Library/ColorPickers/Atlas.colorPicker",
      "Library/Workflows/Atlas.workflow",
      "Library/Address Book Plug-Ins/Atlas.bundle",
      "Library/Accessibility/Atlas.bundle",
      "Library/Mail/Bundles/Atlas.mailbundle",
      ".config/Atlas",
      ".local/share/Atlas",
      ".Atlas",
      ".Atlasrc",
      // By the bundle identifier.
      "Library/Application Support/com.acme.atlas",
      "Library/Caches/com.acme.atlas",
      "Library/Caches/com.acme.atlas.CacheDelete",
      "Library/Logs/com.acme.atlas",
      "Library/Preferences/com.acme.atlas.plist",
      "Library/Preferences/com.acme.atlas",
      "Library/Saved Application State/com.acme.atlas.savedState",
      "Library/Containers/com.acme.atlas",
      "Library/Group Containers/com.acme.atlas",
      "Library/WebKit/com.acme.atlas",
      "Library/WebKit/com.apple.WebKit.WebContent/com.acme.atlas",
      "Library/HTTPStorages/com.acme.atlas",
      "Library/HTTPStorages/com.acme.atlas.binarycookies",
      "Library/Cookies/com.acme.atlas.binarycookies",
      "Library/Application Scripts/com.acme.atlas",
      "Library/Autosave Information/com.acme.atlas",
      "Library/SyncedPreferences/com.acme.atlas.plist",
      "Library/LaunchAgents/com.acme.atlas.plist",
      "Library/Caches/com.apple.nsurlsessiond/Downloads/com.acme.atlas",
      // Found by the walks (the exact names above are found again and kept once).
      "Library/Preferences/ByHost/com.acme.atlas.0F1E2D3C.plist",
      "Library/Group Containers/group.com.acme.atlas",
      "Library/Application Scripts/ABCDE.com.acme.atlas",
      "Library/Containers/ABCDE.com.acme.atlas",
      "Library/Application Support/FileProvider/com.acme.atlas.provider",
      "Library/Application Support/com.apple.sharedfilelist/lists/com.acme.atlas.sfl4",
      // Vendor and product folders.
      "Library/Application Support/Acme/atlas-helper",
      "Library/Caches/acme/atlas.sub",
      "Library/Logs/ACME/Atlas",
  });
  // These are near misses that must stay out of the result: a longer or differently cased name, an
  // extra suffix after .plist, a shared file list one folder too deep, another vendor, and a
  // folder not on the list. "atlasx" fails where "atlas-helper" passes because a separator has to
  // follow the product name.
  create({
      "Library/Application Support/Atlas2",
      "Library/Caches/atlas",
      ".config/atlas",
      "Library/Preferences/ByHost/com.acme.atlas.plist.bak",
      "Library/Application Support/com.apple.sharedfilelist/a/b/com.acme.atlas.sfl4",
      "Library/Application Support/Other/atlas",
      "Library/Application Support/Acme/atlasx",
      "Library/Application Support/Acme/Deep/atlas",
      "Library/Documents/com.acme.atlas",
  });
  // The name fits the ByHost pattern, but it is a folder where a file is wanted. The next line is
  // the reverse, a plain file where the walk over Containers wants a folder.
  test::make_dirs(home.path("Library/Preferences/ByHost/com.acme.atlas.folder.plist"));
  test::write_file(home.path("Library/Containers/XYZ.com.acme.atlas"));
  // The link sits in the vendor folder under a matching name, and its target is itself a valid
  // find, yet the link must not be listed.
  test::make_link(home.path("Library/Application Support/Acme/atlas-link"),
                  home.path("Library/Application Support/Atlas"));

  EXPECT_EQ(find("com.acme.atlas", "Atlas"), expected);
}

TEST_F(AppDataPaths, NameVariantsOfANameWithSpaces) {
  create({"Library/Application Support/FooBar", "Library/Application Support/Foo_Bar",
          ".config/foo bar", ".local/share/foo bar", "Library/Caches/abc"});
  // A name with a space is also tried joined, as "FooBar", and with an underscore, and under
  // .config and .local/share in lower case. Here the lower-case paths come first, whatever the
  // order of creation.
  std::vector<std::string> expected = {home.path(".config/foo bar"),
                                       home.path(".local/share/foo bar"),
                                       home.path("Library/Application Support/FooBar"),
                                       home.path("Library/Application Support/Foo_Bar")};
  EXPECT_EQ(find("", "Foo Bar"), expected);
  // The ending ".app" is dropped from the name before the variants are formed. The identifier
  // "abc" has no dot and is not used, so the existing Library/Caches/abc must not appear.
  EXPECT_EQ(find("abc", "Foo Bar.app"), expected);
}

TEST_F(AppDataPaths, UnusableNamesAndIdentifiersFormNoPath) {
  // The folders exist so that an empty result means the name was refused, not that nothing was
  // there. Joined to a base folder, "a/b" would otherwise reach a nested one.
  create({"Library/Caches/abc", "Library/Caches/com.foo bar", "Library/Application Support/a/b",
          "Library/Application Support/x"});
  test::make_link(home.path("Library/Caches/Ghost"), home.path("missing"));
  EXPECT_TRUE(find("abc", "").empty());
  EXPECT_TRUE(find("com.foo bar", "").empty());
  EXPECT_TRUE(find("", "..").empty());
  EXPECT_TRUE(find("", "a/b").empty());
  EXPECT_TRUE(find("", "  ").empty());
  EXPECT_TRUE(find("", "Ghost").empty());  // a dangling link is not data

  // A relative home makes the search return nothing, although the folder "x" was created above.
  // This stays last in the test because create and home-based lookups after it would run with the
  // changed variable.
  setenv("HOME", "relative/home", 1);  // TempHome restores it
  EXPECT_TRUE(find("", "x").empty());
}

TEST_F(AppDataPaths, NeverAContainerFolderOrTheProgramsOwnData) {
  create({".config/x", ".local/share/Trash/files", ".Trash", "Library/Caches/Library",
          "Library/Application Support/com.varlo.pellacor/logs"});
  // From here on the names look harmless but the links lead to a shared folder, into the program's
  // own data or to the applications folder. They must be judged by where they point, not by where
  // they stand.
  test::make_link(home.path("Library/Application Support/Sneaky"), home.path(".config"));
  test::make_link(home.path("Library/Application Support/Sideways"), home.path("Library/Caches"));
  test::make_link(home.path("Library/Caches/Inner"),
                  home.path("Library/Application Support/com.varlo.pellacor/logs"));
  test::make_link(home.path("Library/Caches/Apps"), roots.resolve("/Applications"));
  // The target has to exist, because a dangling link is dropped anyway and the case would then
  // pass without testing the protection of this folder.
  test::make_dirs(roots.resolve("/Applications"));
  // The names "config", "local" and "Trash" become container folders once a dot is put in front.
  // "Library" shows that the protection goes by place and not by name: the folder of that name
  // inside Caches is still found.
  struct Case {
    const char* name;
    std::vector<std::string> expected;
  } cases[] = {
      {"config", {}},
      {"local", {}},
      {"Trash", {}},
      {"Library", {home.path("Library/Caches/Library")}},
      {"com.varlo.pellacor", {}},
      {"Sneaky", {}},
      {"Sideways", {}},
      {"Inner", {}},
      {"Apps", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find("", c.name), c.expected) << c.name;
}

TEST_F(AppDataPaths, VendorAndProductFolders) {
  auto roots_of = [&](const char* base) {
    return std::vector<std::string>{home.path(std::string(base) + "/Application Support"),
                                    home.path(std::string(base) + "/Caches"),
                                    home.path(std::string(base) + "/Logs")};
  };
  create({"L/Application Support/Acme/photokit-helper", "L/Application Support/Other/PhotoKit",
          "L/Caches/acme/Photo Kit", "L/Logs/acme/kit", "L/Application Support/acme/mail-data",
          "L/Application Support/acme/music", "L/Application Support/acme/zed"});
  test::make_link(home.path("L/Application Support/Acme/photokit-link"), home.path("L/Caches"));
  // The vendor is the middle part of the identifier and matches "Acme" and "acme" alike. The
  // product matches in its joined form and in its spaced form, but "kit", a mere part of it, does
  // not, and neither does the link nor the folder under another vendor.
  EXPECT_EQ(find_vendor_product_folders("com.acme.PhotoKit", "Photo Kit", roots_of("L")),
            (std::vector<std::string>{home.path("L/Application Support/Acme/photokit-helper"),
                                      home.path("L/Caches/acme/Photo Kit")}));
  EXPECT_EQ(find_vendor_product_folders("com.acme.mail", "Mail", roots_of("L")),
            std::vector<std::string>{home.path("L/Application Support/acme/mail-data")});
  // A folder that fits by name exists for this product and for the next one, and still nothing may
  // be returned, whereas "mail-data" is accepted for "mail" just above.
  EXPECT_TRUE(find_vendor_product_folders("com.acme.music", "Music", roots_of("L")).empty());
  EXPECT_TRUE(find_vendor_product_folders("com.acme.zed", "Zed", roots_of("L")).empty());
  EXPECT_TRUE(find_vendor_product_folders("com.ab.kit", "Photo Kit", roots_of("L")).empty());
}

}  // namespace
}  // namespace pt
