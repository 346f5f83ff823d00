// Leftovers of uninstalled applications and mail attachments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scanner/app_leftovers.hpp"
#include "scanner/apply_cleanup_rules.hpp"
#include "scanner/category_builders.hpp"
#include "scanner/load_cleanup_rules.hpp"
#include "scanner/mail_attachments.hpp"
#include "scanner/scan_fixture.hpp"
#include "support/bundle_fixture.hpp"
#include "support/unprivileged.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

using test::find_item;
constexpr unsigned long long kMiB = 1ull << 20;

class LeftoverCategory : public test::ScanFixture {
 protected:
  // Overriding SetUp replaces the fixture's own, so that one has to be called first.
  void SetUp() override {
    ScanFixture::SetUp();
    set_roots({"Library/Application Support"});
  }
  void support_folder(const std::string& name, unsigned long long bytes) {
    home.sparse("Library/Application Support/" + name + "/blob", bytes);
  }
  // The builder takes an optional index. Running it both with and without one lets a test demand
  // the same items either way.
  Category scan(bool with_index) {
    if (!with_index) return build_app_leftover_category(nullptr, ctx);
    ScanIndex index = build_scan_index(ctx);
    return build_app_leftover_category(&index, ctx);
  }
};

// The limit is 20 MiB inclusive: 20971520 bytes are listed and 20971519 are not. The other folders
// are well above it, so only their names can keep them out.
TEST_F(LeftoverCategory, SizeBoundaryHiddenAndAppleFolders) {
  support_folder("OldTool", 20971520);
  support_folder("AlmostTool", 20971519);
  support_folder(".Hidden", 30 * kMiB);
  support_folder("com.apple.Safari", 30 * kMiB);
  support_folder("Apple", 30 * kMiB);
  support_folder(kBundleId, 30 * kMiB);  // the program's own data folder
  for (bool with_index : {false, true}) {
    Category c = scan(with_index);
    ASSERT_EQ(c.items.size(), 1u) << with_index;
    const CleanItem& item = c.items[0];
    EXPECT_EQ(item.path, "~/Library/Application Support/OldTool");
    EXPECT_EQ(item.app, "OldTool");
    EXPECT_EQ(item.kind, "app-leftover");
    EXPECT_EQ(item.safety, Safety::careful);
    EXPECT_FALSE(item.selected);
    EXPECT_EQ(item.size, 20971520u);
  }
  auto events = events_of("app-leftover");
  ASSERT_FALSE(events.empty());
  // The first event names OldTool, so none of the passed-over folders was announced before it.
  EXPECT_EQ(events[0]["currentPath"], "~/Library/Application Support/OldTool");
}

TEST_F(LeftoverCategory, InstalledApplicationsClaimTheirFolders) {
  test::make_bundle(home.path("Applications"), "Foobar.app", std::nullopt);
  test::make_bundle(home.path("Applications"), "Foo.app", std::nullopt);
  // This bundle is named Tool.app but calls itself Widget Maker, and its identifier com.acme.Tool
  // differs in case from the folders below. Matching therefore has to ignore case.
  test::make_bundle(home.path("Applications"), "Tool.app",
                    std::string("<dict><key>CFBundleIdentifier</key><string>com.acme.Tool</string>"
                                "<key>CFBundleName</key><string>Widget Maker</string></dict>"));
  support_folder("FoobarSync", 30 * kMiB);     // name key "foobar" is a prefix
  support_folder("FooHelperData", 30 * kMiB);  // key "foo" is only 3 characters
  support_folder("com.acme.tool-cache", 30 * kMiB);
  support_folder("com.acme.toolbox", 30 * kMiB);  // not followed by . - _
  support_folder("Acme Products", 30 * kMiB);     // "acme" is only 4 letters, but a key
  Category c = scan(false);
  std::vector<std::string> paths;
  for (const auto& i : c.items) paths.push_back(i.path);
  EXPECT_EQ(find_item(c, "~/Library/Application Support/FoobarSync"), nullptr);
  EXPECT_NE(find_item(c, "~/Library/Application Support/FooHelperData"), nullptr);
  EXPECT_EQ(find_item(c, "~/Library/Application Support/com.acme.tool-cache"), nullptr);
  EXPECT_NE(find_item(c, "~/Library/Application Support/com.acme.toolbox"), nullptr);

  // The exclusion matches inside the name and without regard to case: "helper" is enough to hide
  // FooHelperData, which was listed a moment ago.
  ctx.exclusions.excluded_app_names = {"helper"};
  EXPECT_EQ(find_item(scan(false), "~/Library/Application Support/FooHelperData"), nullptr);
}

TEST(BelongsToInstalledApp, Table) {
  AppBundleInfo code{"/A/Visual Studio Code.app", "Code", "com.microsoft.VSCode", "", {}};
  AppBundleInfo helper{"/A/X.app", "X", "com.vendor.helper.desktop", "", {}};
  std::vector<InstalledAppKeys> keys{installed_app_keys(code), installed_app_keys(helper)};
  // The name keys come from the declared name and from the bundle's file name, lowercased with
  // spaces dropped: Visual Studio Code.app gives visualstudiocode.
  EXPECT_EQ(keys[0].name_keys, (std::vector<std::string>{"code", "visualstudiocode"}));
  EXPECT_EQ(keys[0].bundle_id_keys, (std::vector<std::string>{"microsoft", "vscode"}));
  // com, helper and desktop are too general to identify an application, so just vendor is kept.
  // That is why Helper is unclaimed and Vendor claimed in the table below.
  EXPECT_EQ(keys[1].bundle_id_keys, (std::vector<std::string>{"vendor"}));
  struct Case {
    const char* name;
    bool claimed;
  } cases[] = {
      {"apple", true},
      {"com.apple.Foo", true},
      {"Code", true},
      {"CodeCache", true},
      {"VisualStudioCodeX", true},
      {"com.microsoft.vscode", true},
      {"com.microsoft.VSCode_x", true},
      {"com.microsoft.vscodex", false},
      {"Microsoft", true},
      {"Helper", false},
      {"Vendor", true},
      {"---", false},
      {"Other", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(belongs_to_installed_app(c.name, keys), c.claimed) << c.name;
}

class MailCategory : public test::ScanFixture {
 protected:
  void SetUp() override {
    ScanFixture::SetUp();
    set_roots({"Library"});
  }
};

TEST_F(MailCategory, SizeAgeAndRules) {
  // The limit is 512 KiB inclusive: 524288 bytes are listed and small.pdf, one byte less, is not.
  home.sparse("Library/Mail Downloads/x.pdf", 524288);
  home.age("Library/Mail Downloads/x.pdf", 40.2);
  home.sparse("Library/Mail Downloads/small.pdf", 524287);
  home.sparse("Library/Mail Downloads/sub/new.zip", 600000);
  home.age("Library/Mail Downloads/sub/new.zip", 10.2);
  home.sparse("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/c.bin", 700000);
  Category c = build_mail_category(ctx);
  ASSERT_EQ(c.items.size(), 3u);
  // Items run from largest to smallest, so the 700000-byte file from the mail container comes
  // before the 600000-byte archive.
  EXPECT_EQ(c.items[0].path,
            "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/c.bin");
  const CleanItem* old = find_item(c, "~/Library/Mail Downloads/x.pdf");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->kind, "mail-attachment");
  EXPECT_EQ(old->app, "Apple Mail");
  EXPECT_TRUE(old->selected);
  EXPECT_EQ(old->safety, Safety::careful);
  EXPECT_EQ(old->reason, "来自 macOS Mail 附件下载目录；清理前建议确认邮件或附件仍可重新获取。");
  const CleanItem* fresh = find_item(c, "~/Library/Mail Downloads/sub/new.zip");
  ASSERT_NE(fresh, nullptr);
  // Ten days is too young to be selected, while the 40-day file above is.
  EXPECT_FALSE(fresh->selected);
  EXPECT_EQ(fresh->type, "压缩包");

  std::vector<Category> cats{c};
  auto rules = load_cleanup_rules();
  ASSERT_TRUE(rules.has_value());
  apply_cleanup_rules(cats, *rules);
  const CleanItem* ruled = find_item(cats[0], "~/Library/Mail Downloads/x.pdf");
  EXPECT_EQ(ruled->rule_id, "apple-mail-downloads");
  EXPECT_EQ(ruled->safety, Safety::careful);
  // The rule keeps the item careful but takes back the selection the builder made for its age.
  EXPECT_FALSE(ruled->selected);
  const CleanItem* unruled = find_item(cats[0], "~/Library/Mail Downloads/sub/new.zip");
  EXPECT_FALSE(unruled->rule_id.has_value());
  // Without a matching rule the builder's own reason stays in place.
  EXPECT_EQ(unruled->reason, kMailReason);
}

TEST_F(MailCategory, OneItemPerFileAcrossRootsAndExcludedFolders) {
  home.sparse("Library/Mail Downloads/a/x.pdf", 600000);
  home.sparse("Library/Mail Downloads/skip/y.pdf", 600000);
  // The second root lies inside the first, so x.pdf is reachable from both and must still give one
  // item.
  set_roots({"Library/Mail Downloads", "Library/Mail Downloads/a"});
  ctx.exclusions.excluded_paths = {home.path("Library/Mail Downloads/skip")};
  Category c = build_mail_category(ctx);
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].path, "~/Library/Mail Downloads/a/x.pdf");
}

TEST_F(MailCategory, RefusedFoldersReachTheDiagnostics) {
  home.sparse("Library/Mail Downloads/locked/x.pdf", 600000);
  home.sparse("Library/Mail Downloads/open/y.pdf", 600000);
  ::chmod(home.path("Library/Mail Downloads/locked").c_str(), 0);
  test::open_up_to_root(home.path("Library/Mail Downloads"));
  // Permission bits do not hold back root. Without dropping privileges, a run as root would read
  // the locked folder and count two items.
  auto out = test::run_unprivileged([&] {
    Category c = build_mail_category(ctx);
    // The lambda packs the item count, the number of refusals and the skipped paths into one
    // string. The expected text therefore reads as one item found, one folder refused, and its
    // path.
    std::string text = std::to_string(c.items.size()) + "|" +
                       std::to_string(ctx.diagnostics.permission_denied_count);
    for (const auto& p : ctx.diagnostics.skipped_paths) text += "|" + p;
    return text;
  });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "1|1|~/Library/Mail Downloads/locked");
}

}  // namespace
}  // namespace pt
