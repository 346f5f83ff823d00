/*
 * Checks the list of installed apps that the uninstaller shows: row order, sizes, related data and
 * the icon as a PNG data URL. Tests place bundles in a fake system and home folder, run
 * list_installed_apps and inspect its rows. The icon tests also look at the cache folder and at
 * the recorded sips runs, which tell a conversion from a cache hit. Several plant links, FIFOs or
 * huge pictures where an icon belongs and expect the app to stay listed without one.
 */
#include "apps/installed_app_list.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "apps/app_icon.hpp"
#include "apps/uninstall_fixture.hpp"
#include "lib/prefs.hpp"
#include "support/bomb_files.hpp"
#include "support/bundle_fixture.hpp"
#include "support/open_watch.hpp"
#include "support/victim_ledger.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::icns;
using test::make_bundle;

// A real PNG of the given size and colour, written by gdk-pixbuf.
std::string png_of(int width, int height, guint32 rgba = 0x336699ff) {
  // TRUE asks for an alpha channel, which matches the colour's layout of red, green, blue and
  // alpha from the high byte down.
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(p, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(p, &buffer, &size, "png", nullptr, nullptr);
  // The length is passed along because PNG data contains zero bytes. The copy is taken before the
  // buffer is freed.
  std::string out(buffer, size);
  g_free(buffer);
  g_object_unref(p);
  return out;
}

// Gives 0 by 0 when the bytes don't decode, so a broken picture fails a size comparison instead of
// crashing the test.
std::pair<int, int> png_size(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  // The loader owns this pixbuf, so it is not released separately, and its size must be read
  // before the loader goes.
  GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader);
  std::pair<int, int> out{p ? gdk_pixbuf_get_width(p) : 0, p ? gdk_pixbuf_get_height(p) : 0};
  g_object_unref(loader);
  return out;
}

// The names in the icon cache.
std::vector<std::string> cache_files(const test::UninstallFixture& f) {
  std::vector<std::string> out;
  // With an error code, a cache folder that doesn't exist yet yields an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(
           f.home.path("Library/Caches/pellacor-tarnel/app-icons"), ec))
    out.push_back(e.path().filename().string());
  return out;
}

// Returns the PNG bytes behind the data URL, so tests can compare them with a source file or
// measure the picture.
std::string decode_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(prefix));
  gsize len = 0;
  // GLib allocates the result, so it is copied by length into the string and then released with
  // g_free.
  guchar* raw = g_base64_decode(url.substr(prefix.size()).c_str(), &len);
  std::string out(reinterpret_cast<char*>(raw), len);
  g_free(raw);
  return out;
}

// Sorting goes by display name and ignores ASCII case: "alpha" precedes "Atlas", and "Äpfel"
// follows "Zed" although its bundle is Apfel.app. The two names that differ only in case are told
// apart here by their source.
TEST(InstalledAppList, RowsInOrderWithSizesAndData) {
  test::UninstallFixture f;
  f.app(f.system_apps(), "Atlas.app", "org.atlas.one", "Atlas");
  f.app(f.user_apps(), "atlas.app", "org.atlas.two", "atlas");
  f.app(f.system_apps(), "alpha.app", "", "alpha");
  f.app(f.system_apps(), "Beta.app", "com.beta.app", "Beta");
  f.app(f.system_apps(), "Zed.app", "", "Zed");
  f.app(f.system_apps(), "Apfel.app", "", "Äpfel");
  f.app(f.system_apps(), "Foo.app", "com.foo.app", "Foo");
  // Beta's data is 100 bytes in Caches, found by identifier, and 20 in Application Support, found
  // by name, which makes the 120 expected below.
  f.home.write("Library/Caches/com.beta.app/a", std::string(100, 'a'));
  f.home.write("Library/Application Support/Beta/b", std::string(20, 'b'));
  f.home.write("Library/Caches/com.foo.app/a", "x");
  Prefs prefs = default_prefs();
  // The entry differs in case from "Foo.app" yet applies. An excluded app stays in the list but
  // shows no related data, despite the cache file written for it above.
  prefs.excludedApps = {"foo.app"};

  auto rows = list_installed_apps(f.env, prefs);
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.display_name + "|" + r.source);
  EXPECT_EQ(names,
            (std::vector<std::string>{"alpha|系统应用目录", "Atlas|系统应用目录",
                                      "atlas|用户应用目录", "Beta|系统应用目录", "Foo|系统应用目录",
                                      "Zed|系统应用目录", "Äpfel|系统应用目录"}));
  const auto& beta = rows[3];
  EXPECT_EQ(beta.path, f.system_apps() + "/Beta.app");
  EXPECT_EQ(beta.version, "1.0");
  // Only a lower bound, so the test doesn't depend on the exact size of the fixture's bundle.
  EXPECT_GE(beta.bundle_size_bytes, 1000u);
  ASSERT_EQ(beta.data_paths.size(), 2u);
  EXPECT_EQ(beta.data_paths[0],
            (UninstallItem{f.home.path("Library/Application Support/Beta"), "关联数据", "data", 20,
                           Safety::careful, std::nullopt, std::nullopt}));
  EXPECT_EQ(beta.data_paths[1].size_bytes, 100u);
  EXPECT_EQ(beta.data_bytes, 120u);
  EXPECT_EQ(beta.size_bytes, beta.bundle_size_bytes + 120u);
  const auto& foo = rows[4];
  EXPECT_TRUE(foo.data_paths.empty());
  EXPECT_EQ(foo.size_bytes, foo.bundle_size_bytes);

  // The key order is compared too, so moving a field in the JSON breaks this test.
  auto json = installed_app_to_json(beta);
  std::vector<std::string> keys;
  for (const auto& [k, v] : json.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"path", "displayName", "bundleId", "version", "iconDataUrl",
                                      "bundleSizeBytes", "dataBytes", "dataPathCount", "dataPaths",
                                      "sizeBytes", "source", "isSystem"}));
  EXPECT_EQ(json["dataPathCount"], 2);
  EXPECT_EQ(json["isSystem"], false);
  // An app without an icon has the key with a null value; the key is not left out.
  EXPECT_TRUE(json["iconDataUrl"].is_null());
}

TEST(InstalledAppList, EqualPathTextsAreListedOnce) {
  test::UninstallFixture f;
  f.app(f.system_apps(), "One.app", "org.one");
  // With the home folder at the system root both scans read the same folder.
  ::setenv("HOME", f.sys.c_str(), 1);  // TempHome restores it
  // The two folders give the same path text, so one row remains, and it carries the system
  // folder's label.
  auto rows = list_installed_apps(f.env, default_prefs());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].source, kSystemAppsSource);
}

// Replacement works by character, not by byte: "é" takes two bytes in UTF-8 but gives one
// underscore, and the blank gives the second in "Caf__Pro".
TEST(AppIcons, CacheKeys) {
  EXPECT_EQ(icon_cache_key("com.foo.bar"), "com.foo.bar");
  EXPECT_EQ(icon_cache_key("Café Pro"), "Caf__Pro");
  EXPECT_EQ(icon_cache_key("a/b"), "a_b");
}

TEST(AppIcons, PngEmbeddedIcnsConvertedOnceOrNull) {
  test::UninstallFixture f;
  std::string png48 = png_of(48, 48);
  auto png_app =
      make_bundle(f.system_apps(), "Png.app",
                  "<dict><key>CFBundleIconFile</key><string>AppIcon.PNG</string></dict>");
  test::write_file(png_app + "/Contents/Resources/AppIcon.PNG", png48);
  auto icns_app =
      make_bundle(f.system_apps(), "Icns.app",
                  "<dict><key>CFBundleIdentifier</key><string>com.foo.bar</string></dict>");
  // The embedded PNGs measure 256 and 100 pixels, so the 128 expected later can come only from
  // scaling.
  test::write_file(icns_app + "/Contents/Resources/AppIcon.icns",
                   icns({{"ic08", png_of(256, 256)},
                         {"ic07", png_of(100, 100)},
                         {"is32", std::string(20, '\0')}}));
  auto legacy = make_bundle(f.system_apps(), "Old Café.app", std::nullopt);
  // This icon holds 30 raw bytes and no PNG, so there is no picture to fall back on when sips
  // fails.
  test::write_file(legacy + "/Contents/Resources/old.icns", icns({{"is32", std::string(30, 1)}}));

  auto rows = list_installed_apps(f.env, default_prefs());
  ASSERT_EQ(rows.size(), 3u);
  // Icns, Old Café, Png.
  ASSERT_TRUE(rows[2].icon_data_url);
  // Byte equality shows that a PNG icon is neither scaled nor encoded again.
  EXPECT_EQ(decode_url(*rows[2].icon_data_url), png48);
  ASSERT_TRUE(rows[0].icon_data_url);
  EXPECT_EQ(png_size(decode_url(*rows[0].icon_data_url)), (std::pair<int, int>{128, 128}));
  EXPECT_FALSE(rows[1].icon_data_url);
  // sips was asked (and cannot run here); nothing partial is left behind.
  EXPECT_EQ(f.macos->lines_of("sips").size(), 2u);
  auto files = cache_files(f);
  // One file for three apps: the PNG needs no conversion, and the failed one leaves nothing.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].starts_with("com.foo.bar-") && files[0].ends_with("-128.png")) << files[0];
  std::string cached = f.home.path("Library/Caches/pellacor-tarnel/app-icons/" + files[0]);

  // The cached file is used as it is, even after the icon changed.
  test::write_file(cached, png48);
  // The cached 128-pixel picture was swapped for the 48-pixel one, so getting 48 pixels back
  // proves that the cache was read.
  auto again = list_installed_apps(f.env, default_prefs());
  EXPECT_EQ(decode_url(*again[0].icon_data_url), png48);
  // Two runs came from the first listing. The second adds just one, for the legacy icon, which has
  // no cached result; hence 3.
  EXPECT_EQ(f.macos->lines_of("sips").size(), 3u);
}

TEST(AppIcons, SipsIsUsedWhereItRuns) {
  test::UninstallFixture f;
  auto app = make_bundle(f.system_apps(), "Icns.app",
                         "<dict><key>CFBundleIdentifier</key><string>com.foo.bar</string></dict>");
  test::write_file(app + "/Contents/Resources/AppIcon.icns", "not an icns");
  // Here sips starts but reports failure, and the file's text has no embedded PNG either, so the
  // row ends up without an icon.
  f.macos->on_program("sips", test::exits(1));
  auto rows = list_installed_apps(f.env, default_prefs());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].icon_data_url);
  auto runs = f.macos->runs;
  ASSERT_EQ(runs.size(), 1u);
  // Five option words, the input, "--out" and the output make eight.
  ASSERT_EQ(runs[0].args.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(runs[0].args.begin(), runs[0].args.begin() + 5),
            (std::vector<std::string>{"-Z", "128", "-s", "format", "png"}));
  // sips reads a copy of the checked bytes in the cache, never the bundle's file.
  std::string cache = f.home.path("Library/Caches/pellacor-tarnel/app-icons/");
  EXPECT_TRUE(runs[0].args[5].starts_with(cache)) << runs[0].args[5];
  EXPECT_EQ(runs[0].args[6], "--out");
  // After the failure neither the copy made for sips nor an output file may remain.
  EXPECT_TRUE(cache_files(f).empty());
}

// A bundle whose icon leads elsewhere or is huge shows none, and nothing reads it.
TEST(AppIcons, ALinkedOrOversizedIconIsNotRead) {
  struct Case {
    const char* name;
    std::function<void(const test::UninstallFixture&, const std::string&, const std::string&)>
        plant;  // (fixture, the bundle's Resources, the outside folder)
  } cases[] = {
      {"icon file linked outside",
       [](const auto&, const std::string& res, const std::string& out) {
         test::make_link(res + "/AppIcon.png", out + "/secret.png");
       }},
      {"Resources linked outside",
       [](const auto&, const std::string& res, const std::string& out) {
         // The real folder must go before a link can take its name. The outside folder then gets
         // its own AppIcon.png, so following the link would lead to a real picture.
         std::filesystem::remove_all(res);
         test::make_link(res, out);
         test::make_link(out + "/AppIcon.png", out + "/secret.png");
       }},
      {"Contents linked outside",
       [](const auto&, const std::string& res, const std::string& out) {
         std::string contents = std::filesystem::path(res).parent_path().string();
         // This removes the bundle's Info.plist as well, and the outside folder has none. The app
         // must still be listed, as the row count below checks.
         std::filesystem::remove_all(contents);
         test::make_dirs(out + "/Contents/Resources");
         test::write_file(out + "/Contents/Resources/AppIcon.png", png_of(16, 16));
         test::make_link(contents, out + "/Contents");
       }},
      {"oversized PNG",
       [](const auto&, const std::string& res, const std::string&) {
         test::write_file(res + "/AppIcon.png", png_of(16, 16));
         // Growing the file to 64 MiB, 67108864 bytes, adds zeros at the end and leaves the PNG at
         // the start intact, so it is the length that rules it out.
         ASSERT_EQ(::truncate((res + "/AppIcon.png").c_str(), 64ll << 20), 0);
       }},
      {"FIFO in its place",
       [](const auto&, const std::string& res, const std::string&) {
         ASSERT_EQ(::mkfifo((res + "/AppIcon.png").c_str(), 0600), 0);
       }},
      {"oversized icns",
       [](const auto&, const std::string& res, const std::string&) {
         test::write_file(res + "/AppIcon.icns", icns({{"ic07", png_of(128, 128)}}));
         // The same for an .icns, at 5 MiB or 5242880 bytes; its valid entry at the start would
         // otherwise be usable.
         ASSERT_EQ(::truncate((res + "/AppIcon.icns").c_str(), 5ll << 20), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::UninstallFixture f;
    std::string outside = f.home.root() + "/outside";
    test::make_dirs(outside);
    test::write_file(outside + "/secret.png", png_of(8, 8, 0xff0000ff));
    auto app = make_bundle(f.system_apps(), "Icon.app",
                           "<dict><key>CFBundleIdentifier</key><string>com.icon.app</string>"
                           "<key>CFBundleIconFile</key><string>AppIcon</string></dict>");
    test::make_dirs(app + "/Contents/Resources");
    c.plant(f, app + "/Contents/Resources", outside);
    // Taken after planting, because some cases add files to the outside folder and an earlier
    // record would count those as changes.
    test::VictimLedger ledger(outside);

    auto rows = list_installed_apps(f.env, default_prefs());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].icon_data_url);
    // Refusal must come before conversion: sips may not be asked about such a file.
    EXPECT_TRUE(f.macos->lines_of("sips").empty());
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())),
              "lost 0, moved 0, changed 0, added 0");
  }
}

// A picture of a few kilobytes can declare 12000 pixels a side and decode to 432 MB: the
// size is read first, and past 2048 pixels a side it is neither decoded nor handed to
// the page; an .icns falls back to an entry of a bounded size.
TEST(AppIcons, NoPictureOfMoreThan2048PixelsASideIsDecodedOrShown) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    // The size of the picture in the row, or nothing when the row must have no icon.
    std::optional<std::pair<int, int>> shown;
  } cases[] = {
      {"icns of a 12000-pixel PNG", "AppIcon.icns", icns({{"ic10", test::png_bomb(12000)}}),
       std::nullopt},
      {"icns of a 12000-pixel and a 64-pixel PNG", "AppIcon.icns",
       icns({{"ic10", test::png_bomb(12000)}, {"icp6", png_of(64, 64)}}), std::pair{128, 128}},
      {"PNG of 12000 pixels", "AppIcon.png", test::png_bomb(12000), std::nullopt},
      {"PNG of 2049 pixels", "AppIcon.png", test::png_bomb(2049), std::nullopt},
      {"PNG of 2048 pixels", "AppIcon.png", test::png_bomb(2048), std::pair{2048, 2048}},
  };
  // The limit itself is allowed: 2048 pixels pass at full size and 2049 do not. The 64-pixel entry
  // is scaled up, which is why 128 by 128 is expected there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::UninstallFixture f;
    // An empty list names no icon, so the file is found by searching Resources.
    auto app = make_bundle(f.system_apps(), "Icon.app", "<dict></dict>");
    test::write_file(app + "/Contents/Resources/" + c.file, c.bytes);
    auto rows = list_installed_apps(f.env, default_prefs());
    ASSERT_EQ(rows.size(), 1u);
    std::optional<std::pair<int, int>> shown;
    if (rows[0].icon_data_url) shown = png_size(decode_url(*rows[0].icon_data_url));
    EXPECT_EQ(shown, c.shown);
  }
}

// A FIFO in place of the icon, or a link to one, is never opened (nor waited on).
TEST(AppIcons, AFifoInPlaceOfTheIconIsNeverOpened) {
  test::UninstallFixture f;
  std::string fifo = f.home.root() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto app = make_bundle(f.system_apps(), "Icon.app",
                         "<dict><key>CFBundleIconFile</key><string>AppIcon</string></dict>");
  std::string res = app + "/Contents/Resources";
  test::make_dirs(res);
  ASSERT_EQ(::mkfifo((res + "/AppIcon.icns").c_str(), 0600), 0);
  test::make_link(res + "/Other.png", fifo);
  // The second watch is on the FIFO outside and not on the link, since opening a link opens what
  // it leads to.
  test::OpenWatch in_bundle(res + "/AppIcon.icns"), linked(fifo);
  ASSERT_TRUE(in_bundle.watching() && linked.watching());
  // The icon function is called directly with a chosen path, because a listing would settle on a
  // single icon for the bundle.
  for (const std::string& icon : {res + "/AppIcon.icns", res + "/Other.png"}) {
    SCOPED_TRACE(icon);
    EXPECT_FALSE(app_icon_data_url(f.env, AppBundleInfo{app, "Icon", "", "", icon}));
  }
  EXPECT_FALSE(in_bundle.opened());
  EXPECT_FALSE(linked.opened());
}

// Two bundles with one identifier, and an icon replaced in place: each picture comes
// from its own file as it is now.
TEST(AppIcons, TheCacheIsKeyedByTheIconsPathAndTime) {
  test::UninstallFixture f;
  // Both are already 128 pixels a side and come out byte for byte, so the comparisons can tell
  // which file a picture came from.
  std::string red = png_of(128, 128, 0xff0000ff), blue = png_of(128, 128, 0x0000ffff);
  auto one = make_bundle(f.system_apps(), "One.app",
                         "<dict><key>CFBundleIdentifier</key><string>com.same.id</string></dict>");
  auto two = make_bundle(f.system_apps(), "Two.app",
                         "<dict><key>CFBundleIdentifier</key><string>com.same.id</string></dict>");
  test::write_file(one + "/Contents/Resources/AppIcon.icns", icns({{"ic07", red}}));
  test::write_file(two + "/Contents/Resources/AppIcon.icns", icns({{"ic07", blue}}));

  auto rows = list_installed_apps(f.env, default_prefs());
  // Both bundles are listed despite the shared identifier, One before Two.
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].icon_data_url && rows[1].icon_data_url);
  EXPECT_EQ(decode_url(*rows[0].icon_data_url), red);
  EXPECT_EQ(decode_url(*rows[1].icon_data_url), blue);

  std::string icon = one + "/Contents/Resources/AppIcon.icns";
  auto before = std::filesystem::last_write_time(icon);
  test::write_file(icon, icns({{"ic07", blue}}));
  // Two writes in quick succession can get the same time, so it is set five seconds ahead to make
  // the change certain to show. Without a new time the red picture cached by the first listing
  // could be returned.
  std::filesystem::last_write_time(icon, before + std::chrono::seconds(5));
  auto again = list_installed_apps(f.env, default_prefs());
  ASSERT_TRUE(again[0].icon_data_url);
  EXPECT_EQ(decode_url(*again[0].icon_data_url), blue);
}

}  // namespace
}  // namespace pt
