// Feedback records, their cleaning, the summary and both files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ai/feedback/ai_feedback_store.hpp"
#include "ai/prompt/prompt_text.hpp"
#include "commands/command_handlers.hpp"
#include "lib/log_files.hpp"
#include "support/command_context.hpp"
#include "support/temp_home.hpp"
#include "support/todays_log.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::call_command;

// Fixes the id and the time, so records in a test differ just in the rating and the three optional
// fields passed here. The fixed created_at is also the value a summary's updated_at is compared
// with.
AiRecommendationFeedback record(const std::string& rating,
                                std::optional<std::string> category = std::nullopt,
                                std::optional<std::string> app = std::nullopt,
                                std::optional<std::string> size_range = std::nullopt) {
  AiRecommendationFeedback r;
  r.id = "fb_x";
  r.created_at = "2026-01-01T00:00:00+00:00";
  r.rating = rating;
  r.category_id = std::move(category);
  r.app_name = std::move(app);
  r.size_range = std::move(size_range);
  return r;
}

// A failed read comes back as an empty string, so a search that expects no match would pass on a
// missing file too. The recording test therefore pairs such a search with one that must match.
std::string data_file_text(const std::string& name) {
  auto text = read_file(*app_data_file(name));
  return text ? *text : "";
}

// The parent folder is created first because a new temporary home may not have it yet. ASSERT
// macros need a void function, and a failure in here ends this helper but not the test that called
// it.
void write_data_file(const std::string& name, const std::string& content) {
  auto path = *app_data_file(name);
  ASSERT_TRUE(create_dirs(path_parent(path)));
  ASSERT_TRUE(write_file_atomic(path, content));
}

// Characters outside the token alphabet are dropped, not replaced, and the rest closes up. Labels
// keep their characters and are trimmed and cut instead.
TEST(FeedbackCleaning, TokensKeepTheirAlphabetAndLabelsAreClipped) {
  EXPECT_EQ(sanitize_feedback_token("  too-aggressive\t"), "too-aggressive");
  EXPECT_EQ(sanitize_feedback_token("有用"), "");
  EXPECT_EQ(sanitize_optional_token(std::string("../../scan-1/..")), "scan-1");
  // Slashes, spaces and dots go, while colon, hyphen and underscore stay: Caches/x.y_z ends up as
  // Cachesxy_z.
  EXPECT_EQ(sanitize_optional_token(std::string("app-cache:/Users/a b/Library/Caches/x.y_z")),
            "app-cache:UsersabLibraryCachesxy_z");
  // When cleaning leaves no characters, the optional form gives nullopt, where the plain form
  // above gives an empty string.
  EXPECT_EQ(sanitize_optional_token(std::string("///")), std::nullopt);
  // 130 characters go in and 120 come out, so a long token is cut and not refused.
  EXPECT_EQ(sanitize_feedback_token(std::string(130, 'a')).size(), 120u);

  std::string label;
  // The character takes three bytes in UTF-8, so a limit of 80 characters means 240 bytes here. A
  // cut at 80 bytes would split the 27th character.
  for (int i = 0; i < 100; ++i) label += "缓";
  auto clipped = clip_feedback_text(label);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(*clipped, label.substr(0, 80 * 3));
  EXPECT_EQ(clip_feedback_text(std::string("   ")), std::nullopt);
  // Trimming touches the ends only; the two inner spaces remain.
  EXPECT_EQ(clip_feedback_text(std::string(" a  b ")), "a  b");
}

TEST(FeedbackCleaning, SizeBands) {
  // Sizes sit on both sides of each limit, and a size equal to a limit belongs to the band above
  // it. The limits are binary: 200 * 1024 * 1024 is 209715200, and one byte less is still
  // under-200mb.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "under-200mb"},           {209715199, "under-200mb"}, {209715200, "200mb-1gb"},
      {1073741823, "200mb-1gb"},    {1073741824, "1gb-10gb"},   {10737418239ull, "1gb-10gb"},
      {10737418240ull, "over-10gb"}};
  for (const auto& [size, band] : cases) EXPECT_EQ(feedback_size_range(size), band) << size;
}

TEST(FeedbackSummary, FollowsTheRatings) {
  // With no records the summary is cautious: manual review is preferred although the style is
  // neutral and there is no note to explain it.
  auto empty = summarize_ai_feedback({});
  EXPECT_EQ(empty.sample_size, 0u);
  EXPECT_EQ(empty.cleanup_style, "neutral");
  EXPECT_TRUE(empty.prefer_manual_review);
  EXPECT_TRUE(empty.notes.empty());
  EXPECT_FALSE(empty.updated_at);

  // A single useful record is enough to list its category and to switch manual review off. It does
  // not move the style away from neutral.
  auto useful = summarize_ai_feedback({record("useful", "app-cache")});
  EXPECT_EQ(useful.often_accepted_categories, std::vector<std::string>{"app-cache"});
  EXPECT_FALSE(useful.prefer_manual_review);
  EXPECT_EQ(useful.cleanup_style, "neutral");
  EXPECT_EQ(useful.notes, std::vector<std::string>{"用户更常接受这些分类的 AI 建议：app-cache。"});
  EXPECT_EQ(useful.updated_at, "2026-01-01T00:00:00+00:00");

  // Two votes for less cleaning outweigh one for more, so the style becomes conservative, and the
  // note on caution must come first in the list.
  auto cautious = summarize_ai_feedback(
      {record("too-aggressive"), record("too-aggressive"), record("prefer-more")});
  EXPECT_EQ(cautious.cleanup_style, "conservative");
  EXPECT_TRUE(cautious.prefer_manual_review);
  ASSERT_FALSE(cautious.notes.empty());
  EXPECT_EQ(cautious.notes[0], "用户多次认为 AI 建议偏激进，推荐时应更强调人工确认。");

  // One vote in each direction is a tie: the style returns to neutral, but the vote for less still
  // keeps manual review on.
  auto even = summarize_ai_feedback({record("prefer-less"), record("too-conservative")});
  EXPECT_EQ(even.cleanup_style, "neutral");
  EXPECT_TRUE(even.prefer_manual_review);

  // Two inaccurate records in the smallest band set the size threshold. In the next summary one of
  // the two records is from a larger band, and the threshold stays unset.
  auto small =
      summarize_ai_feedback({record("inaccurate", std::nullopt, std::nullopt, "under-200mb"),
                             record("inaccurate", std::nullopt, std::nullopt, "under-200mb")});
  EXPECT_EQ(small.avoid_small_items_below_bytes, kSmallItemBytes);
  EXPECT_FALSE(small.prefer_manual_review);
  auto one_small =
      summarize_ai_feedback({record("inaccurate", std::nullopt, std::nullopt, "under-200mb"),
                             record("prefer-less", std::nullopt, std::nullopt, "200mb-1gb")});
  EXPECT_FALSE(one_small.avoid_small_items_below_bytes);

  // Ratings are matched with their case, so "Useful" adds to the sample size but does not make its
  // category an accepted one.
  auto other = summarize_ai_feedback({record("Useful", "x"), record("protect")});
  EXPECT_EQ(other.sample_size, 2u);
  EXPECT_TRUE(other.often_accepted_categories.empty());
  EXPECT_TRUE(other.protected_apps.empty());
  EXPECT_TRUE(other.prefer_manual_review);  // "protect" without an app still asks for review
}

TEST(FeedbackSummary, TopNamesByCountThenName) {
  // The order is by falling count, then by name: a and b with 3, then c, d and e with 2. Five
  // names fill the list, so f, g and z drop out.
  std::map<std::string, std::uint64_t> counts = {{"g", 1}, {"b", 3}, {"a", 3}, {"e", 2},
                                                 {"d", 2}, {"f", 1}, {"c", 2}, {"z", 0}};
  EXPECT_EQ(top_counted_names(counts), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(FeedbackSummary, PromptFormIsSortedAndCarriesTheFlag) {
  // Keys are in alphabetical order here, unlike the command's answer, which starts with
  // sampleSize. Unset values are written as null instead of being left out, and an empty sample
  // makes enabled false.
  auto json = user_feedback_prompt_json(summarize_ai_feedback({}));
  EXPECT_EQ(
      to_compact(json),
      R"({"enabled":false,"summary":{"avoidSmallItemsBelowBytes":null,"cleanupStyle":"neutral",)"
      R"("notes":[],"oftenAcceptedCategories":[],"oftenRejectedCategories":[],)"
      R"("preferManualReview":true,"protectedApps":[],"sampleSize":0,"updatedAt":null}})");
}

// Puts the request under the "request" argument and runs the real command handler, so argument
// parsing and its error texts are tested as well.
Result<Json> record_command(AppContext& ctx, Json request) {
  return call_command(ctx, cmd_record_ai_feedback, "record_ai_feedback",
                      Json{{"request", std::move(request)}});
}

TEST(FeedbackCommands, RecordingChangesTheSummaryAndTheNextPrompt) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  auto before = call_command(ctx, cmd_get_ai_feedback_summary, "get_ai_feedback_summary");
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ((*before)["sampleSize"], 0);
  // Asking for a summary must not create the record file as a side effect.
  EXPECT_FALSE(path_exists(*app_data_file("ai-feedback.json")));

  // This one request covers several conversions: the rating is trimmed, the blank label becomes
  // unset, the size becomes a band, and the unknown comment field is accepted but not stored.
  auto answer = record_command(ctx, Json{{"scope", "scan"},
                                         {"targetType", "item"},
                                         {"rating", " too-aggressive "},
                                         {"categoryId", "app-cache"},
                                         {"categoryLabel", "   "},
                                         {"sizeBytes", 5},
                                         {"comment", "not kept"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["sampleSize"], 1);
  EXPECT_EQ((*answer)["cleanupStyle"], "conservative");
  EXPECT_EQ(answer->begin().key(), "sampleSize");

  // Loads the records back from disk, to show that the cleaned values were stored and not just
  // used for the answer.
  auto records = load_ai_feedback();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].rating, "too-aggressive");
  EXPECT_EQ(records[0].id.size(), 39u);
  EXPECT_EQ(records[0].id.rfind("fb_", 0), 0u);
  EXPECT_EQ(records[0].size_range, "under-200mb");
  EXPECT_EQ(records[0].category_label, std::nullopt);
  EXPECT_EQ(data_file_text("ai-feedback.json").find("comment"), std::string::npos);
  // The file is indented by two spaces and each record starts with its id. This match also proves
  // that the file was read, which the search for "comment" alone would not.
  EXPECT_NE(data_file_text("ai-feedback.json").find("\n  {\n    \"id\""), std::string::npos);

  // The prompt part is built from a newly loaded summary, so it shows that a recorded rating
  // reaches the next AI request.
  auto prompt = user_feedback_prompt_json(load_ai_feedback_summary());
  EXPECT_EQ(prompt["enabled"], true);
  EXPECT_EQ(prompt["summary"]["cleanupStyle"], "conservative");
  EXPECT_EQ(prompt["summary"]["oftenRejectedCategories"], SortedJson::array({"app-cache"}));
}

TEST(FeedbackCommands, RequestErrorsWriteNothing) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  // A request that lacks a required field and one that is not an object both fail while arguments
  // are parsed, before the store is touched. That is why no record file may exist at the end.
  auto missing = record_command(ctx, Json{{"scope", "scan"}, {"targetType", "item"}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing field `rating`"), std::string::npos) << missing.error();
  auto wrong = record_command(ctx, Json(5));
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().find("struct AiRecommendationFeedbackRequest"), std::string::npos);
  EXPECT_FALSE(path_exists(*app_data_file("ai-feedback.json")));
}

TEST(FeedbackStore, KeepsFiveHundredNewestFirst) {
  test::TempHome home;
  Json list = Json::array();
  // The list is stored newest first, so c0 counts as the newest of these records and c499 as the
  // oldest.
  for (int i = 0; i < 500; ++i)
    list.push_back(ai_feedback_record_to_json(record("useful", "c" + std::to_string(i))));
  write_data_file("ai-feedback.json", to_pretty(list));
  ASSERT_EQ(load_ai_feedback().size(), 500u);

  // The rating "new" has no meaning for the summary but is stored all the same, which makes the
  // record easy to recognise at the front.
  AiRecommendationFeedbackRequest request{.scope = "scan", .target_type = "plan", .rating = "new"};
  ASSERT_TRUE(record_ai_feedback(request));
  // The new record takes the front and c0 moves to index 1. With room for 500, c499 falls off and
  // c498 becomes the last.
  auto kept = load_ai_feedback();
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front().rating, "new");
  EXPECT_EQ(kept[1].category_id, "c0");
  EXPECT_EQ(kept.back().category_id, "c498");
}

TEST(FeedbackStore, ACorruptFileNeverStopsANewRecord) {
  test::TempHome home;
  // The texts are an array cut short, no JSON at all, a record without its required fields, and a
  // valid array with text after it. Each one loads as an empty list, so the next record starts
  // again at a sample size of 1.
  for (const char* damaged : {"[{\"id\":", "not json", "[{\"id\":\"a\"}]", "[] x"}) {
    write_data_file("ai-feedback.json", damaged);
    EXPECT_TRUE(load_ai_feedback().empty()) << damaged;
    AiRecommendationFeedbackRequest request{.scope = "s", .target_type = "t", .rating = "useful"};
    auto summary = record_ai_feedback(request);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->sample_size, 1u) << damaged;
  }
}

TEST(FeedbackStore, AnUnreadableFileIsKeptAsideAndLoggedBeforeANewOneStarts) {
  AiRecommendationFeedbackRequest request{
      .scope = "scan", .target_type = "item", .rating = "useful"};
  // Each damage function starts from a file the store wrote itself and spoils one thing. In the
  // last case the number 5 is put before five intact records, and that one wrong element makes the
  // whole list unreadable.
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  } cases[] = {
      {"the closing bracket cut off",
       [](const std::string& t) { return t.substr(0, t.find_last_of(']')); }},
      {"trailing garbage", [](const std::string& t) { return t + "\n}garbage"; }},
      {"a record of the wrong type",
       [](const std::string& t) { return "[5," + t.substr(t.find('[') + 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home for each case starts with an empty data folder and log, so the counts of one
    // below belong to this case alone.
    test::TempHome home;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(record_ai_feedback(request));
    ASSERT_EQ(load_ai_feedback().size(), 5u);
    std::string damaged = c.damage(data_file_text("ai-feedback.json"));
    write_data_file("ai-feedback.json", damaged);
    ASSERT_TRUE(load_ai_feedback().empty());

    auto summary = record_ai_feedback(request);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->sample_size, 1u);
    std::vector<std::string> aside;
    // The name "x" serves just to find the data folder; no such file is needed. The moved file is
    // matched by its prefix because the rest of its name is not fixed.
    for (const auto& e : std::filesystem::directory_iterator(path_parent(*app_data_file("x"))))
      if (e.path().filename().string().starts_with("ai-feedback.json.unreadable-"))
        aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    // The moved file must hold the damaged text byte for byte, so that nothing the user had stored
    // is lost.
    EXPECT_EQ(*read_file(aside[0]), damaged);
    EXPECT_EQ(test::todays_log_lines_with("Unreadable file moved aside").size(), 1u);
    EXPECT_EQ(test::todays_log_lines_with("ai-feedback.json.unreadable-").size(), 1u);
  }
}

TEST(FeedbackStore, AFileThatCannotBeReadIsLeftAndTheRecordFails) {
  test::TempHome home;
  std::string folder = *app_data_file("ai-feedback.json");
  // A folder in the file's place makes the read itself fail, which is different from reading text
  // that does not parse. The store then returns the system's error and neither moves the folder
  // nor writes a new file.
  ASSERT_TRUE(create_dirs(folder));
  AiRecommendationFeedbackRequest request{
      .scope = "scan", .target_type = "item", .rating = "useful"};
  auto summary = record_ai_feedback(request);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error(), "Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(FeedbackStore, ASummaryFileOfTheWrongShapeIsRecomputed) {
  test::TempHome home;
  Json list = Json::array({ai_feedback_record_to_json(record("useful", "logs"))});
  write_data_file("ai-feedback.json", to_pretty(list));
  Json stored = ai_feedback_summary_record_json(summarize_ai_feedback({}));
  // A string where a number belongs makes the stored summary unusable. The result is 1, counted
  // from the one record on disk, and not the stored 3.
  stored["sampleSize"] = "3";
  write_data_file("ai-feedback-summary.json", to_pretty(stored));
  EXPECT_EQ(load_ai_feedback_summary().sample_size, 1u);

  // Now the type is right and the count of 7 disagrees with the single record on purpose: getting
  // 7 back shows that the stored summary was used without recounting. The unknown extra key does
  // not spoil it.
  stored["sampleSize"] = 7;
  stored["extra"] = true;
  write_data_file("ai-feedback-summary.json", to_pretty(stored));
  EXPECT_EQ(load_ai_feedback_summary().sample_size, 7u);
}

TEST(PromptText, NamesAndTextsAreSafeToSend) {
  EXPECT_EQ(prompt_name("Caches"), "Caches");
  // A name is cut down to the last path part, and a byte that is not valid UTF-8 becomes the
  // replacement character U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(prompt_name("/home/a/Library/Caches/b\xff"), "b\xEF\xBF\xBD");
  EXPECT_EQ(prompt_name("/home/a/dir/"), "dir");
  EXPECT_EQ(prompt_text("a\xc3"), "a\xEF\xBF\xBD");
  // The limit counts characters, not bytes: two of the four are kept, which is six bytes.
  EXPECT_EQ(prompt_text_cut("缓存缓存", 2), "缓存");
}

}  // namespace
}  // namespace pt
