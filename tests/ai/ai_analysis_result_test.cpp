// The scan analysis record, its JSON forms and get_ai_analysis_result.
#include <gtest/gtest.h>

#include "ai/analysis/ai_analysis_result.hpp"
#include "commands/command_handlers.hpp"
#include "support/command_context.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::call_command;

// Made of hex digits and dashes only, so it passes the id check that refuses the ids with a dot or
// a slash further down.
const char* const kScanId = "4f1c2b7e-9a3d-4c8e-b1f2-0123456789ab";

// The summary is the only part callers vary, which lets a test tell which copy of a record was
// answered. The other fields hold what is easy to damage in JSON: non-ASCII text, quotes, a tab, a
// zero size and a true flag that differs from the default.
AiAnalysisResult sample_analysis(const std::string& summary = "建议清理 1.5 GB 缓存") {
  AiAnalysisResult r;
  r.summary = summary;
  r.recommended_item_ids = {"system-cache:/Users/a/Library/Caches/x", "logs:/var/log/\"q\""};
  r.excluded_item_ids = {"xcode:/Users/a/Library/Developer"};
  r.risk_warnings = {"注意"};
  r.reasoning = {"line 1", "line 2"};
  // This is 2^64 - 1, the largest 64-bit value. Passing it through a double would round it to
  // 2^64, so the round trip fails if any step does that.
  r.target_freed_bytes = 18446744073709551615ull;
  r.requires_user_review = true;
  r.items = {{"system-cache:/Users/a/Library/Caches/x", "x", 1024, Safety::safe, "缓存"},
             {"logs:/var/log/\"q\"", "q", 0, Safety::risky, "tab\there"}};
  return r;
}

// Writes a file into the application data folder; answers its path.
std::string write_data_file(const std::string& name, const std::string& content) {
  auto path = app_data_file(name);
  EXPECT_TRUE(path);
  // The parent is taken from the full path because a name such as "scan-ai-a/b.json" needs a
  // folder below the data folder.
  EXPECT_TRUE(create_dirs(path_parent(*path)));
  EXPECT_TRUE(write_file_atomic(*path, content));
  return *path;
}

// Starts from an empty string because the writer appends. The text covers every field, so the
// tests compare records by comparing this form.
std::string compact(const AiAnalysisResult& r) {
  std::string out;
  write_ai_analysis_result_json(r, out);
  return out;
}

// Goes through the command call and not straight to the reader, so argument checks, the memory
// lookup and the file lookup all take part.
Result<Json> get(AppContext& ctx, const std::string& scan_id) {
  return call_command(ctx, cmd_get_ai_analysis_result, "get_ai_analysis_result",
                      Json{{"scanId", scan_id}});
}

// Puts the record in the shared map under its id, replacing an earlier one with the same id. The
// map holds a shared pointer to a const record, so a stored record is replaced whole and not
// edited.
void store(AppContext& ctx, const std::string& scan_id, AiAnalysisResult r) {
  ctx.state->ai_analyses->update(
      [&](auto& map) { map[scan_id] = std::make_shared<const AiAnalysisResult>(std::move(r)); });
}

// Lets a test see whether a lookup has put anything into the map.
std::size_t stored_count(AppContext& ctx) {
  return ctx.state->ai_analyses->get().size();
}

// Pins the exact text: an empty record still writes all eight keys, and the pretty form uses two
// spaces and leaves empty lists as [].
TEST(AiAnalysisResultJson, WritesEveryKeyInOrderWithoutWhitespace) {
  EXPECT_EQ(compact(AiAnalysisResult{}),
            R"({"summary":"","recommendedItemIds":[],"excludedItemIds":[],"riskWarnings":[],)"
            R"("reasoning":[],"targetFreedBytes":0,"requiresUserReview":false,"items":[]})");

  AiAnalysisResult one;
  one.summary = "s";
  one.items = {{"c:/p", "p", 7, Safety::careful, "r"}};
  // The text already in the buffer must survive, which shows that the writer adds to its output
  // and does not clear it.
  std::string buffer = "prefix:";
  write_ai_analysis_result_json(one, buffer);  // appends
  EXPECT_EQ(buffer,
            R"(prefix:{"summary":"s","recommendedItemIds":[],"excludedItemIds":[],)"
            R"("riskWarnings":[],"reasoning":[],"targetFreedBytes":0,"requiresUserReview":false,)"
            R"("items":[{"itemId":"c:/p","label":"p","size":7,"safety":"careful","reason":"r"}]})");

  EXPECT_EQ(ai_analysis_result_pretty(AiAnalysisResult{}),
            "{\n  \"summary\": \"\",\n  \"recommendedItemIds\": [],\n  \"excludedItemIds\": [],\n"
            "  \"riskWarnings\": [],\n  \"reasoning\": [],\n  \"targetFreedBytes\": 0,\n"
            "  \"requiresUserReview\": false,\n  \"items\": []\n}");
}

// Reads both forms back and compares the compact text, so a field lost or altered by the reader
// shows up as a difference.
TEST(AiAnalysisResultJson, RoundTripsThroughBothForms) {
  auto original = sample_analysis();
  for (const std::string& text : {compact(original), ai_analysis_result_pretty(original)}) {
    auto back = read_ai_analysis_result(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(compact(*back), compact(original));
  }
}

// Unknown keys are skipped, but a missing key, a repeated key, a wrong type or anything other than
// white space after the value is refused.
TEST(AiAnalysisResultJson, ReaderAcceptsOnlyTheStrictForm) {
  // This tail has no closing brace and head has no end, so a case can put something between them
  // or after them.
  const std::string empty_items = R"("targetFreedBytes":5,"requiresUserReview":true,"items":[])";
  const std::string head = R"({"summary":"s","recommendedItemIds":["a"],"excludedItemIds":[],)"
                           R"("riskWarnings":[],"reasoning":[],)";
  const std::string item = R"({"itemId":"c:/p","label":"p","size":1,"safety":"safe","reason":"r"})";
  // Wraps one item in an otherwise valid record, so a refusal can only come from the item.
  auto with_item = [&](const std::string& i) {
    return head + R"("targetFreedBytes":1,"requiresUserReview":false,"items":[)" + i + "]}";
  };
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // substr(1) drops the opening brace so that an unknown key can come first. Number cases sit at
  // the edges: 1.0 is refused although it is whole, and 18446744073709551616 is 2^64, one more
  // than the field can hold.
  const Case cases[] = {
      {"plain", head + empty_items + "}", true},
      {"extra key skipped", R"({"version":2,)" + head.substr(1) + empty_items + "}", true},
      {"white space around", " \t\r\n" + head + empty_items + "}\n", true},
      {"positional form", R"(["s",["a"],[],[],[],5,true,[["c:/p","p",1,"safe","r"]]])", true},
      {"item with extra key", with_item(R"({"x":null,)" + item.substr(1)), true},
      {"empty text", "", false},
      {"only white space", " \n", false},
      {"missing requiresUserReview", head + R"("targetFreedBytes":5,"items":[]})", false},
      {"repeated key", head + R"("summary":"t",)" + empty_items + "}", false},
      {"second object after", head + empty_items + "}{}", false},
      {"text after", head + empty_items + "} x", false},
      {"short positional form", R"(["s",["a"],[],[],[],5,true])", false},
      {"long positional form", R"(["s",["a"],[],[],[],5,true,[],1])", false},
      {"negative target", head + R"("targetFreedBytes":-1,"requiresUserReview":true,"items":[]})",
       false},
      {"fractional target",
       head + R"("targetFreedBytes":1.0,"requiresUserReview":true,"items":[]})", false},
      {"target beyond 64 bits",
       head + R"("targetFreedBytes":18446744073709551616,"requiresUserReview":true,"items":[]})",
       false},
      {"review as number", head + R"("targetFreedBytes":1,"requiresUserReview":1,"items":[]})",
       false},
      {"id list with a number", R"(["s",[1],[],[],[],5,true,[]])", false},
      {"items not a list", head + R"("targetFreedBytes":1,"requiresUserReview":true,"items":{}})",
       false},
      {"safety in wrong case",
       with_item(R"({"itemId":"c","label":"p","size":1,"safety":"Safe","reason":"r"})"), false},
      {"item missing reason", with_item(R"({"itemId":"c","label":"p","size":1,"safety":"safe"})"),
       false},
      {"item repeated key",
       with_item(
           R"({"itemId":"c","itemId":"d","label":"p","size":1,"safety":"safe","reason":"r"})"),
       false},
      {"item negative size",
       with_item(R"({"itemId":"c","label":"p","size":-3,"safety":"safe","reason":"r"})"), false},
      {"top value a string", R"("s")", false},
  };
  // The message names the case and, when a text was refused, adds the reader's error.
  for (const auto& c : cases) {
    auto read = read_ai_analysis_result(c.text);
    EXPECT_EQ(read.has_value(), c.ok) << c.name << (read ? "" : ": " + read.error());
  }
  // Being accepted is not enough for the list form: the values must also land in the right fields,
  // since only their position names them.
  auto positional =
      read_ai_analysis_result(R"(["s",["a"],[],[],[],5,true,[["c:/p","p",1,"safe","r"]]])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->target_freed_bytes, 5u);
  ASSERT_EQ(positional->items.size(), 1u);
  EXPECT_EQ(positional->items[0].safety, Safety::safe);
}

// The temporary home has to exist before the path is asked for, because the expected path is built
// from it.
TEST(AiAnalysisResultJson, FileLivesInTheDataFolder) {
  test::TempHome home;
  EXPECT_EQ(scan_ai_file_name(kScanId), std::string("scan-ai-") + kScanId + ".json");
  EXPECT_EQ(
      scan_ai_file(kScanId).value(),
      home.path("Library/Application Support/com.varlo.pellacor/scan-ai-") + kScanId + ".json");
}

// File and memory hold different summaries for one id, so the answer shows which was used.
TEST(GetAiAnalysisResult, MemoryComesFirstEvenWithoutAFile) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  write_data_file(scan_ai_file_name(kScanId), ai_analysis_result_pretty(sample_analysis("file")));
  store(ctx, kScanId, sample_analysis("memory"));
  EXPECT_EQ(get(ctx, kScanId).value()["summary"], "memory");

  store(ctx, "other", sample_analysis("other"));  // no file at all
  auto answer = get(ctx, "other").value();
  // Comparing the compact texts also checks that the command's Json keeps the writer's key order
  // and the full 64-bit target.
  EXPECT_EQ(to_compact(answer), compact(sample_analysis("other")));
}

// The file is rewritten between two calls. The second answer must be "two", which a copy kept from
// the first call would prevent, and the map stays empty.
TEST(GetAiAnalysisResult, ReadsTheFileEveryTimeWithoutKeepingIt) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  write_data_file(scan_ai_file_name(kScanId), ai_analysis_result_pretty(sample_analysis("one")));
  auto first = get(ctx, kScanId).value();
  EXPECT_EQ(to_compact(first), compact(sample_analysis("one")));
  EXPECT_EQ(stored_count(ctx), 0u);

  write_data_file(scan_ai_file_name(kScanId), ai_analysis_result_pretty(sample_analysis("two")));
  EXPECT_EQ(get(ctx, kScanId).value()["summary"], "two");
  EXPECT_EQ(stored_count(ctx), 0u);
}

// An id without a usable record is not an error: the command succeeds and answers null.
TEST(GetAiAnalysisResult, AnswersNullWithoutAUsableRecord) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  EXPECT_EQ(get(ctx, kScanId).value(), Json(nullptr));  // neither memory nor file

  auto valid = ai_analysis_result_pretty(sample_analysis());
  // Each id would name a readable valid file if it were put into a path unchecked.
  const std::pair<std::string, std::string> unsafe_ids[] = {
      {"../x", "scan-ai-../x.json"},
      {"a/b", "scan-ai-a/b.json"},
      {"a.b", "scan-ai-a.b.json"},
      {"", "scan-ai-.json"},
  };
  for (const auto& [id, file] : unsafe_ids) {
    // The file is written before asking. Without it null would be the answer anyway, and the check
    // on the id would not be tested.
    write_data_file(file, valid);
    EXPECT_EQ(get(ctx, id).value(), Json(nullptr)) << id;
  }

  // These ids are acceptable, so null has to come from the content. "two-objects" starts with a
  // complete record, and "wrong-case" fails only through "Safe".
  const std::pair<std::string, std::string> bad_files[] = {
      {"missing-key", R"({"summary":"s"})"},
      {"not-json", "not json"},
      {"empty", ""},
      {"two-objects", valid + valid},
      {"wrong-case", R"(["s",[],[],[],[],0,false,[["c","p",1,"Safe","r"]]])"},
  };
  for (const auto& [id, content] : bad_files) {
    write_data_file(scan_ai_file_name(id), content);
    EXPECT_EQ(get(ctx, id).value(), Json(nullptr)) << id;
  }
  // A folder where the file should be cannot be read.
  ASSERT_TRUE(create_dirs(scan_ai_file("folder").value()));
  EXPECT_EQ(get(ctx, "folder").value(), Json(nullptr));
  // None of the failed lookups may leave an entry behind.
  EXPECT_EQ(stored_count(ctx), 0u);
}

// A missing argument is an error with a fixed text, unlike an unknown id, which answers null.
TEST(GetAiAnalysisResult, RefusesAMissingOrNonTextScanId) {
  auto ctx = test::make_command_context();
  auto missing = call_command(ctx, cmd_get_ai_analysis_result, "get_ai_analysis_result");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `scanId` for command `get_ai_analysis_result`: command "
            "get_ai_analysis_result missing required key scanId");
  // A key that is present but null is refused as well; only the failure is checked, not its text.
  EXPECT_FALSE(call_command(ctx, cmd_get_ai_analysis_result, "get_ai_analysis_result",
                            Json{{"scanId", nullptr}}));
}

}  // namespace
}  // namespace pt
