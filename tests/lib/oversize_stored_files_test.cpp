// A stored file far larger than the program ever writes is never read whole: the
// command answers without it, memory does not grow by the file's size, and a store
// that rewrites the file sets it aside first, as any file it cannot read.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "lib/clean_history_store.hpp"
#include "lib/prefs.hpp"
#include "lib/prefs_store.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/todays_log.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;

constexpr unsigned long long kOversize = 512ULL << 20;

long peak_kib() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int files_set_aside(const fs::path& file) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    n += e.path().filename().string().starts_with(file.filename().string() + ".unreadable-");
  return n;
}

TEST(StoredFiles, AnOversizeFileIsNeverReadWholeAndIsSetAsideByItsRewrite) {
  struct Case {
    std::string file;
    std::string read;  // a command that reads the file
    // The store's rewrite (none for last-scan.json, which the next scan replaces).
    std::function<Result<Json>(test::TestContext&)> rewrite;
  } cases[] = {
      {"prefs.json", "get_prefs",
       [](test::TestContext& t) {
         return t.call("set_prefs", {{"prefs", prefs_to_json(default_prefs())}});
       }},
      {"clean-history.json", "get_clean_history",
       [](test::TestContext& t) -> Result<Json> {
         auto appended = store_clean_history_entry(test::history_entry("job-1"),
                                                   history_retention(t.context()));
         if (!appended) return fail(appended.error());
         return Json(nullptr);
       }},
      {"ai-feedback.json", "get_ai_feedback_summary",
       [](test::TestContext& t) {
         return t.call(
             "record_ai_feedback",
             {{"request", {{"scope", "scan"}, {"targetType", "item"}, {"rating", "useful"}}}});
       }},
      {"last-scan.json", "get_scan_results", nullptr},
  };
  const long before = peak_kib();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempHome home;
    test::TestContext t;
    const fs::path file = home.sparse(kAppData + c.file, kOversize);

    auto answer = t.call(c.read);
    EXPECT_TRUE(answer) << answer.error();
    EXPECT_EQ(fs::file_size(file), kOversize);  // read as no record, left in place
    if (!c.rewrite) continue;
    auto written = c.rewrite(t);
    EXPECT_TRUE(written) << written.error();
    EXPECT_EQ(files_set_aside(file), 1);
    EXPECT_LT(fs::file_size(file), 1u << 20);
    EXPECT_EQ(test::todays_log_lines_with("Unreadable file moved aside").size(), 1u);
  }
  // Reading any one of them whole would have raised the peak by its 512 MiB.
  EXPECT_LT(peak_kib() - before, 64L << 10);
}

// Exclusions that cannot be read are never taken for none.
TEST(StoredFiles, AnOversizePrefsFileRefusesRemovalJobs) {
  test::TempHome home;
  home.sparse(kAppData + "prefs.json", kOversize);
  auto gate = load_prefs_for_removal("clean");
  ASSERT_FALSE(gate);
  EXPECT_EQ(gate.error(), kPrefsUnreadableForRemoval);
}

}  // namespace
}  // namespace pt
