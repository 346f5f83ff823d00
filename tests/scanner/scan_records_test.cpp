/*
 * Builds one fixed ScanResult and one LastScanSummary and pins how they become JSON text and are
 * read back. sample_result supplies the record for the writing and round-trip tests, and
 * kExpectedPretty spells out the text it must give. The same literal feeds the strict-reading
 * cases: edited changes one fragment, and read_scan_result must then accept the text or fail. A
 * change to a key, its order or a sample value therefore has to be made in both places.
 */
#include <gtest/gtest.h>

#include <string>

#include "scanner/last_scan_summary.hpp"
#include "scanner/scan_result.hpp"

namespace pt {
namespace {

// The first item leaves its optional fields unset and the second fills them, so one result covers
// both the null and the filled form of the optional keys.
ScanResult sample_result() {
  CleanItem plain;
  plain.id = "system-cache:/h/Library/Caches/com.foo";
  plain.name = "com.foo";
  plain.path = "~/Library/Caches/com.foo";
  plain.size = 1000;
  plain.days_ago = 3;
  plain.selected = true;
  plain.safety = Safety::safe;
  plain.kind = "system-cache";
  plain.removable = true;

  CleanItem full = plain;
  full.id = "system-cache:/h/Library/Caches/缓存";
  full.name = "缓存";
  full.path = "~/Library/Caches/缓存";
  // The largest 64-bit unsigned value, 2^64 - 1. Passing it through a double or a signed integer
  // would change its digits in the text.
  full.size = 18446744073709551615ULL;
  full.app = "Foo";
  full.type = "视频";
  full.stale = true;
  full.copies = 2;
  full.duplicate_group_id = "g1";
  full.reason = "a \"quoted\"\ttab\x01";
  full.source = "src";
  full.rule_id = "user-library-caches";
  full.rule_version = "1.0.0";
  full.internal_risk = "L1";
  full.user_risk = "recommended";
  full.default_selected = true;
  full.requires_confirmation = false;
  full.cleanup_mode = "trash";
  full.regenerable = true;
  full.rule_description = "d";
  full.rule_ai_hint = "h";
  full.meta = CleanItemMeta{FileKind::directory,
                            "2026-05-06T08:09:10+00:00",
                            std::nullopt,
                            std::nullopt,
                            false,
                            false,
                            1,
                            {"a.bin"}};

  Category cat;
  cat.id = "system-cache";
  cat.label = "系统缓存";
  cat.icon = "HardDrive";
  cat.color = "#3b82f6";
  // The three sizes differ from one another and from the sum of the items, so a writer that
  // swapped them or recomputed them would not match the expected text.
  cat.total_size = 1;
  cat.selected_size = 2;
  cat.size = 3;
  cat.count = 2;
  cat.safety = Safety::safe;
  cat.ai_summary = "s";
  cat.items = {plain, full};

  // Only the id and the items change, so this category still says count 2 while its items are
  // written as []: the stored count is written, not the length of the list.
  Category empty = cat;
  empty.id = "mail";
  empty.items.clear();

  ScanResult r;
  r.scan_id = "0b7f";
  r.scanned_at = "2026-05-06T08:09:10.123456+00:00";
  r.duration_ms = 5123;
  r.total_cleanable = 1000;
  r.categories = {cat, empty};
  r.ai_summary = "sum";
  r.permission_diagnostics = {0, {}, FullDiskAccessState::granted};
  return r;
}

// Compared byte for byte, so the two-space indent, the raw non-ASCII characters, [] for an empty
// array and the lack of a final newline all count. The calls to edited search this text too;
// changing a fragment here can mean changing their search strings.
const char* kExpectedPretty = R"({
  "scanId": "0b7f",
  "scannedAt": "2026-05-06T08:09:10.123456+00:00",
  "durationMs": 5123,
  "totalCleanable": 1000,
  "categories": [
    {
      "id": "system-cache",
      "label": "系统缓存",
      "icon": "HardDrive",
      "color": "#3b82f6",
      "totalSize": 1,
      "selectedSize": 2,
      "size": 3,
      "count": 2,
      "safety": "safe",
      "aiSummary": "s",
      "items": [
        {
          "id": "system-cache:/h/Library/Caches/com.foo",
          "name": "com.foo",
          "path": "~/Library/Caches/com.foo",
          "size": 1000,
          "daysAgo": 3,
          "selected": true,
          "safety": "safe",
          "kind": "system-cache",
          "removable": true,
          "app": null,
          "type": null,
          "stale": false,
          "copies": null,
          "duplicateGroupId": null,
          "reason": null,
          "source": null,
          "ruleId": null,
          "ruleVersion": null,
          "internalRisk": null,
          "userRisk": null,
          "defaultSelected": null,
          "requiresConfirmation": null,
          "cleanupMode": null,
          "regenerable": null,
          "ruleDescription": null,
          "ruleAiHint": null,
          "meta": null
        },
        {
          "id": "system-cache:/h/Library/Caches/缓存",
          "name": "缓存",
          "path": "~/Library/Caches/缓存",
          "size": 18446744073709551615,
          "daysAgo": 3,
          "selected": true,
          "safety": "safe",
          "kind": "system-cache",
          "removable": true,
          "app": "Foo",
          "type": "视频",
          "stale": true,
          "copies": 2,
          "duplicateGroupId": "g1",
          "reason": "a \"quoted\"\ttab\u0001",
          "source": "src",
          "ruleId": "user-library-caches",
          "ruleVersion": "1.0.0",
          "internalRisk": "L1",
          "userRisk": "recommended",
          "defaultSelected": true,
          "requiresConfirmation": false,
          "cleanupMode": "trash",
          "regenerable": true,
          "ruleDescription": "d",
          "ruleAiHint": "h",
          "meta": {
            "fileType": "directory",
            "modifiedAt": "2026-05-06T08:09:10+00:00",
            "accessedAt": null,
            "createdAt": null,
            "isHidden": false,
            "isSymlink": false,
            "childCount": 1,
            "sampleChildren": [
              "a.bin"
            ]
          }
        }
      ]
    },
    {
      "id": "mail",
      "label": "系统缓存",
      "icon": "HardDrive",
      "color": "#3b82f6",
      "totalSize": 1,
      "selectedSize": 2,
      "size": 3,
      "count": 2,
      "safety": "safe",
      "aiSummary": "s",
      "items": []
    }
  ],
  "aiSummary": "sum",
  "permissionDiagnostics": {
    "permissionDeniedCount": 0,
    "skippedPaths": [],
    "fullDiskAccess": "granted"
  }
})";

TEST(ScanResultJson, PrettyFormIsExact) {
  EXPECT_EQ(write_scan_result_json(sample_result()), kExpectedPretty);
}

// The categories are written apart and joined into the result's text: the same bytes
// as one rendering of the whole, however many there are and whatever the texts around
// them hold.
TEST(ScanResultJson, CategoriesWrittenApartJoinAsOneRendering) {
  const ScanResult base = sample_result();
  // Zero gives [] on one line, one needs no comma, and from two on a comma must separate
  // neighbours. Filled and empty categories alternate, so 3 means filled, empty, filled.
  for (std::size_t n : {0u, 1u, 2u, 3u, 6u}) {
    ScanResult r = base;
    r.categories.clear();
    for (std::size_t i = 0; i < n; ++i) r.categories.push_back(base.categories[i % 2]);
    // Unescaped, this id contains the exact line that an empty category array has in the pretty
    // form. In the output its newline and quotes are escaped, so it differs from the real key,
    // which is the only place the categories may be joined in.
    r.scan_id = "id\n  \"categories\": []";
    r.ai_summary = "\n  \"categories\": [\n";
    r.permission_diagnostics.skipped_paths = {"~/\"categories\": []"};
    EXPECT_EQ(write_scan_result_json(r), to_pretty(scan_result_to_json(r))) << n << " categories";
  }
}

TEST(ScanResultJson, CompactFormHasNoWhitespace) {
  auto text = serialize_scan_result(sample_result());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find(R"("items":[]}],"aiSummary":"sum",)"), std::string::npos);
  EXPECT_NE(text.find(R"({"scanId":"0b7f","scannedAt":)"), std::string::npos);
  EXPECT_NE(text.find(R"("permissionDiagnostics":{"permissionDeniedCount":0,"skippedPaths":[],)"
                      R"("fullDiskAccess":"granted"}})"),
            std::string::npos);
}

TEST(ScanResultJson, BothFormsReadBackEqual) {
  auto r = sample_result();
  // Comparing whole records covers values that are easily lost on the way: null must come back as
  // an unset optional, and the size 18446744073709551615 without rounding.
  auto a = read_scan_result(write_scan_result_json(r));
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(*a, r);
  auto b = read_scan_result(serialize_scan_result(r));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(*b, r);
}

// Replaces the first occurrence of `from` in the expected pretty text.
std::string edited(const std::string& from, const std::string& to) {
  std::string text = kExpectedPretty;
  auto at = text.find(from);
  // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
  // string. When the fragment is absent, the failure is recorded and replace, given npos, throws
  // std::out_of_range.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// First-occurrence edits decide which field is hit: "safety": "safe" is the category's, "size":
// 1000 the first item's, as the category's size is 3. Sizes must be plain unsigned integers in
// range, so 1e3 is refused although it equals 1000, and so is 2^64. null is refused for a required
// boolean and for totalSize, while an unknown key is skipped.
TEST(ScanResultJson, StrictReading) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // nullptr: reads
  } cases[] = {
      {"unknown key in an item", edited(R"("daysAgo": 3,)", R"("daysAgo": 3, "extra": [1,{}],)"),
       nullptr},
      {"duplicate size", edited(R"("size": 1000,)", R"("size": 1000, "size": 1,)"),
       "duplicate field `size`"},
      {"capital safety", edited(R"("safety": "safe")", R"("safety": "Safe")"),
       "unknown variant `Safe`, expected one of `safe`, `careful`, `risky`"},
      {"negative size", edited(R"("size": 1000)", R"("size": -1)"),
       "invalid value: integer `-1`, expected u64"},
      {"fractional size", edited(R"("size": 1000)", R"("size": 1.5)"),
       "invalid type: floating point `1.5`, expected u64"},
      {"size above u64", edited(R"("size": 1000)", R"("size": 18446744073709551616)"), ""},
      {"exponent size", edited(R"("size": 1000)", R"("size": 1e3)"), ""},
      {"null diagnostics",
       R"({"scanId":"a","scannedAt":"b","durationMs":0,"totalCleanable":0,"categories":[],)"
       R"("aiSummary":"","permissionDiagnostics":null})",
       "invalid type: null, expected struct ScanPermissionDiagnostics"},
      {"missing aiSummary", edited(R"("aiSummary": "sum",)", ""), "missing field `aiSummary`"},
      {"unknown file kind", edited(R"("fileType": "directory")", R"("fileType": "dir")"),
       "unknown variant `dir`, expected one of `file`, `directory`, `symlink`, `other`"},
      {"null required bool", edited(R"("stale": false)", R"("stale": null)"),
       "invalid type: null, expected a boolean"},
      {"null totalSize", edited(R"("totalSize": 1)", R"("totalSize": null)"),
       "invalid type: null, expected u64"},
      {"trailing text", std::string(kExpectedPretty) + " x", ""},
      {"fda text", edited(R"("granted")", R"("Granted")"),
       "unknown variant `Granted`, expected one of `granted`, `missing`, `unknown`"},
  };
  for (const auto& c : cases) {
    auto r = read_scan_result(c.text);
    if (!c.error) {
      EXPECT_TRUE(r) << c.name << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.name;
      // Looks at the first character: an expected error that ends at once asks only for a refusal
      // and leaves the wording open.
      if (*c.error) {
        EXPECT_EQ(r.error(), c.error) << c.name;
      }
    }
  }
}

// An absent rule_id or meta and an explicit null app all read as unset. Missing totalSize and
// selectedSize become 0 and are not filled from size, which stays 7; a null totalSize, by
// contrast, is an error in StrictReading.
TEST(ScanResultJson, MissingOptionalsReadAbsentAndTotalsAsZero) {
  auto r = read_scan_result(R"({"scanId":"a","scannedAt":"b","durationMs":1,"totalCleanable":2,
    "categories":[{"id":"x","label":"l","icon":"i","color":"c","size":7,"count":1,
      "safety":"careful","aiSummary":"","items":[{"id":"x:/p","name":"p","path":"/p","size":7,
      "daysAgo":0,"selected":false,"safety":"risky","kind":"k","removable":true,"stale":false,
      "app":null}]}],
    "aiSummary":"","permissionDiagnostics":{"permissionDeniedCount":3,"skippedPaths":["~/a"],
      "fullDiskAccess":"missing"}})");
  ASSERT_TRUE(r) << r.error();
  const auto& c = r->categories.at(0);
  EXPECT_EQ(c.total_size, 0u);
  EXPECT_EQ(c.selected_size, 0u);
  EXPECT_EQ(c.size, 7u);
  const auto& item = c.items.at(0);
  EXPECT_FALSE(item.app);
  EXPECT_FALSE(item.meta);
  EXPECT_FALSE(item.rule_id);
  EXPECT_EQ(r->permission_diagnostics.full_disk_access, FullDiskAccessState::missing);
}

TEST(ScanResultJson, DeepNestingIsRefused) {
  std::string text =
      R"({"scanId":"a","x":)" + std::string(1000, '[') + std::string(1000, ']') + "}";
  EXPECT_FALSE(read_scan_result(text));
}

// The summary writes size before totalSize and selectedSize, whereas a category in the full result
// writes it after them, so the two cannot share one key order.
TEST(LastScanSummaryJson, SizeComesBeforeTotals) {
  LastScanSummary s;
  s.scan_id = "id";
  s.scanned_at = "t";
  s.duration_ms = 1;
  s.total_cleanable = 2;
  s.category_summaries = {{"system-cache", "系统缓存", 10, 5, 10, 1, Safety::safe}};
  s.permission_diagnostics = {1, {"~/x"}, FullDiskAccessState::unknown};
  EXPECT_EQ(serialize_last_scan_summary(s),
            R"({"scanId":"id","scannedAt":"t","durationMs":1,"totalCleanable":2,)"
            R"("categorySummaries":[{"id":"system-cache","label":"系统缓存","size":10,)"
            R"("totalSize":10,"selectedSize":5,"count":1,"safety":"safe"}],)"
            R"("permissionDiagnostics":{"permissionDeniedCount":1,"skippedPaths":["~/x"],)"
            R"("fullDiskAccess":"unknown"}})");
  auto back = read_last_scan_summary(last_scan_summary_pretty(s));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, s);
  auto no_totals = read_category_summary(
      Json::parse(R"({"id":"a","label":"b","size":4,"count":1,"safety":"risky"})"));
  ASSERT_TRUE(no_totals);
  EXPECT_EQ(no_totals->total_size, 0u);
  EXPECT_EQ(no_totals->size, 4u);
  // Every top-level key but permissionDiagnostics is present, so that one is required, even though
  // the totals of a category are not.
  EXPECT_FALSE(read_last_scan_summary(R"({"scanId":"id","scannedAt":"t","durationMs":1,)"
                                      R"("totalCleanable":2,"categorySummaries":[]})"));
}

}  // namespace
}  // namespace pt
