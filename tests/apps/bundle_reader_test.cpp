/*
 * Checks what is read from an app bundle on disk: name, version, identifier, icon and the crash
 * reports that belong to it. Tests build small bundles in a temporary home, read them through the
 * libplist reader and compare the fields. Two entry points matter: read_app_bundle_info gives
 * nothing when the property list is unusable, while app_bundle_info then falls back to the
 * bundle's path. Hostile inputs such as FIFOs, links and expanding lists are planted in place of
 * Info.plist to show that the fallback still answers.
 */
#include "apps/bundle_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "apps/crash_reports.hpp"
#include "platform/libplist_reader.hpp"
#include "support/bomb_files.hpp"
#include "support/bundle_fixture.hpp"
#include "support/child_process.hpp"
#include "support/open_watch.hpp"
#include "support/proc_status.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using test::make_bundle;
using test::PlistForm;

// The value is pasted in as XML, so a caller can give a key a type other than text, such as an
// integer.
std::string kv(const std::string& key, const std::string& value_xml) {
  return "<key>" + key + "</key>" + value_xml;
}
// Nothing is escaped: a "<" or "&" in the text would make the list malformed.
std::string str(const std::string& text) {
  return "<string>" + text + "</string>";
}

// Members are initialised in the order they are declared, so home must stay above apps, whose
// initialiser uses it.
class BundleReader : public ::testing::Test {
 protected:
  test::TempHome home;
  LibplistReader plist;
  std::string apps = home.mkdir("apps");

  AppBundleInfo info(const std::string& bundle) { return app_bundle_info(plist, bundle); }
};

// The first key present decides, even when its value is blank or no text. In A.app the blank short
// version hides CFBundleVersion "7" and gives "". In Stem.app the integer display name hides
// "Other", so the name comes from the path.
TEST_F(BundleReader, NamesAndVersionsComeFromTheFirstKeyPresentCleaned) {
  struct Case {
    const char* bundle;
    std::string dict;
    const char* name;
    const char* version;
  } cases[] = {
      {"A.app",
       kv("CFBundleDisplayName", str(" My|App.app \n")) + kv("CFBundleName", str("Other")) +
           kv("CFBundleShortVersionString", str("   ")) + kv("CFBundleVersion", str("7")),
       "My-App", ""},
      {"Stem.app",
       kv("CFBundleDisplayName", "<integer>5</integer>") + kv("CFBundleName", str("Other")), "Stem",
       ""},
      {"Blank.app", kv("CFBundleDisplayName", str("   ")), "Blank", ""},
      {"B.app", kv("CFBundleName", str("Foo.app.app")) + kv("CFBundleVersion", str("\t2.0\r")),
       "Foo", "2.0"},
      {"C.app", kv("CFBundleName", str("Foo .app")), "Foo ", ""},
      {"D.app",
       kv("CFBundleShortVersionString", "<real>1.5</real>") + kv("CFBundleVersion", str("9")), "D",
       ""},
  };
  for (const auto& c : cases) {
    // The XML and binary forms must give equal results; separate folders keep the second bundle
    // from landing on the first.
    for (auto form : {PlistForm::Xml, PlistForm::Binary}) {
      auto bundle = make_bundle(apps + (form == PlistForm::Xml ? "/xml" : "/bin"), c.bundle,
                                "<dict>" + c.dict + "</dict>", form);
      auto got = read_app_bundle_info(plist, bundle);
      ASSERT_TRUE(got) << c.bundle;
      EXPECT_EQ(got->displayName, c.name) << c.bundle;
      EXPECT_EQ(got->version, c.version) << c.bundle;
      EXPECT_EQ(got->path, bundle);
    }
  }
}

// Names and versions are trimmed, but the identifier keeps its blanks, and a number in its place
// gives an empty text.
TEST_F(BundleReader, BundleIdIsCopiedOnlyWhenItIsAText) {
  auto with_text = make_bundle(apps, "T.app",
                               "<dict>" + kv("CFBundleIdentifier", str(" com.x.My ")) + "</dict>");
  auto with_number = make_bundle(
      apps, "N.app", "<dict>" + kv("CFBundleIdentifier", "<integer>1</integer>") + "</dict>");
  EXPECT_EQ(info(with_text).bundleId, " com.x.My ");
  EXPECT_EQ(info(with_number).bundleId, "");
}

TEST_F(BundleReader, UnusablePlistsFallBackToThePath) {
  // The padding alone is as long as the cap, so the tags around it push the file past the limit
  // whatever the cap's value is.
  std::string big_pad(kMaxPlistBytes, 'x');
  struct Case {
    const char* bundle;
    std::optional<std::string> body;
  } cases[] = {
      {"None Here.app", std::nullopt},
      {"Array.app", "<array><string>x</string></array>"},
      {"Broken.app", "<dict><key>CFBundleName</key>"},
      // Past the size cap a well-formed file is not read at all.
      {"Huge.app",
       "<dict>" + kv("CFBundleName", str("Huge Name")) + kv("Pad", str(big_pad)) + "</dict>"},
  };
  for (const auto& c : cases) {
    // The list is written afterwards, because one body is broken on purpose and the first case has
    // none.
    auto bundle = make_bundle(apps, c.bundle, std::nullopt, PlistForm::Xml, {"zz.PNG"});
    if (c.body) test::write_file(bundle + "/Contents/Info.plist", test::xml_plist(*c.body));
    EXPECT_FALSE(read_app_bundle_info(plist, bundle)) << c.bundle;
    // The name is the bundle's file name less the four characters of ".app": "None Here.app" gives
    // "None Here". The icon is still found in Resources, since that search needs no property list.
    AppBundleInfo expected{bundle,
                           std::string(c.bundle).substr(0, std::string(c.bundle).size() - 4), "",
                           "", bundle + "/Contents/Resources/zz.PNG"};
    EXPECT_EQ(info(bundle), expected) << c.bundle;
  }
}

// An Info.plist that is not a regular file, or that builds out past the node budget,
// reads as none: the bundle is named from its path, nothing blocks, a FIFO or what a
// link names is never opened, and the bomb is refused before it takes memory (read in a
// child whose address space may grow by 256 MiB at most; it built 3.5 GiB).
TEST_F(BundleReader, AnInfoPlistThatIsNoRegularFileOrABombReadsAsNone) {
  // The list outside carries the name "Outside", which would appear in the result if the link were
  // followed.
  std::string outside = home.mkdir("outside");
  test::write_file(outside + "/Info.plist",
                   test::xml_plist("<dict>" + kv("CFBundleName", str("Outside")) + "</dict>"));
  ASSERT_EQ(::mkfifo((outside + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;  // given the Info.plist path
    // False where Info.plist must not even be opened; the binary list is a regular file, so no
    // such demand is made of it.
    bool regular;
  } cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"link to a list outside",
       [&](const std::string& p) { test::make_link(p, outside + "/Info.plist"); }, false},
      {"link to a FIFO", [&](const std::string& p) { test::make_link(p, outside + "/fifo"); },
       false},
      {"binary list of 22 levels of shared references",
       [](const std::string& p) { test::write_file(p, test::binary_plist_bomb(22)); }, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "Odd" + std::to_string(n++);
    auto bundle = make_bundle(apps, name + ".app", std::nullopt);
    std::string info_plist = bundle + "/Contents/Info.plist";
    c.plant(info_plist);
    // Set up after planting, when the path exists, and before the read, so that an open by the
    // child is noticed.
    test::OpenWatch watch(info_plist);
    ASSERT_TRUE(watch.watching());
    // The cap is 256u << 20, or 268435456 bytes. The fields come back as one text because changes
    // to variables in the child don't reach the parent.
    auto read = test::run_with_memory_cap(256u << 20, [&] {
      AppBundleInfo got;
      auto rise = test::peak_rise_kib([&] { got = info(bundle); });
      return got.displayName + "|" + got.bundleId + "|" + got.version +
             (rise > 32 * 1024 ? " after a large allocation" : "");
    });
    EXPECT_EQ(read, name + "||");
    if (!c.regular) {
      EXPECT_FALSE(watch.opened());
    }
  }
}

// A trailing slash is ignored and one ".app" comes off the end, so "a.b.app" keeps its inner dot.
// The byte 0xff is not valid UTF-8, and "/" has no last component; both give "Unknown".
TEST_F(BundleReader, AppNameFromPath) {
  EXPECT_EQ(app_name_from_path("/Applications/Foo Bar.app"), "Foo Bar");
  EXPECT_EQ(app_name_from_path("/Applications/Foo Bar.app/"), "Foo Bar");
  EXPECT_EQ(app_name_from_path("/Applications/a.b.app"), "a.b");
  EXPECT_EQ(app_name_from_path("/Applications/\xff.app"), "Unknown");
  EXPECT_EQ(app_name_from_path("/"), "Unknown");
}

// From Contents/Resources, four steps up pass Contents, the bundle and apps, so the "../" name
// aims at the folder around apps.
TEST_F(BundleReader, IconNamesStayInsideTheResourcesFolder) {
  home.write("secret.png");
  struct Case {
    const char* icon_name;
    std::vector<std::string> resources;
    std::optional<std::string> expected;  // relative to Contents/Resources
  } cases[] = {
      {"AppIcon", {"AppIcon.icns"}, "AppIcon.icns"},
      {"Logo.png", {"Logo.png"}, "Logo.png"},
      {"AppIcon", {"zz.PNG"}, "zz.PNG"},  // named file missing: first icon of the listing
      {"Icon.tiff", {"notes.txt"}, std::nullopt},
      // Names that would leave the folder are ignored; the folder search answers.
      {"../../../../secret.png", {"own.icns"}, "own.icns"},
      {"/etc/hostname", {}, std::nullopt},
      {"..", {}, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto bundle = make_bundle(apps, "Icon" + std::to_string(n++) + ".app",
                              "<dict>" + kv("CFBundleIconFile", str(c.icon_name)) + "</dict>",
                              PlistForm::Binary, c.resources);
    auto expected =
        c.expected ? std::optional(bundle + "/Contents/Resources/" + *c.expected) : std::nullopt;
    EXPECT_EQ(info(bundle).iconPath, expected) << c.icon_name;
  }
}

// After the name "Foo" comes "_", "-" or "."; "FooBar.ips" therefore belongs to another program.
// Case counts in both name and extension, which rules out "foo_1.ips" and "Foo_1.IPS".
TEST_F(BundleReader, CrashReportsMatchTheExecutableName) {
  auto reports = home.mkdir("Library/Logs/DiagnosticReports");
  for (const char* name :
       {"Foo_2024-01-01-120000_Mac.ips", "Foo-2024.crash", "Foo.spin", "FooBar.ips", "foo_1.ips",
        "Foo_1.IPS", "Foo_2.txt", "QtTool_1.diag", "Qt_1.ips"})
    test::write_file(reports + "/" + name);
  auto foo = info(
      make_bundle(apps, "Foo.app", "<dict>" + kv("CFBundleExecutable", str("Foo")) + "</dict>"));
  auto found = find_crash_reports(plist, foo, reports);
  // A folder listing has no fixed order. Sorted by byte, "-" comes before "." and "." before "_",
  // which gives the order expected below.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{reports + "/Foo-2024.crash", reports + "/Foo.spin",
                                             reports + "/Foo_2024-01-01-120000_Mac.ips"}));

  // A two-character executable falls back to the display name without blanks.
  auto qt = info(make_bundle(apps, "Qt.app",
                             "<dict>" + kv("CFBundleExecutable", str("Qt")) +
                                 kv("CFBundleName", str("Qt Tool")) + "</dict>"));
  EXPECT_EQ(find_crash_reports(plist, qt, reports),
            std::vector<std::string>{reports + "/QtTool_1.diag"});
  // With no property list the name is "X y", or "Xy" without blanks, as short as the executable
  // name passed over above.
  auto xy = info(make_bundle(apps, "X y.app", std::nullopt));
  EXPECT_TRUE(find_crash_reports(plist, xy, reports).empty());
  // A missing folder argument and a regular file given as the folder both yield an empty list, not
  // an error.
  EXPECT_TRUE(find_crash_reports(plist, foo, std::nullopt).empty());
  EXPECT_TRUE(find_crash_reports(plist, foo, reports + "/Foo.spin").empty());
}

}  // namespace
}  // namespace pt
